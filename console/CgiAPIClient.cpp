#include "console/CgiAPIClient.h"

#include "console/Messages.h"
#include "runtime/Exception.h"
#include "runtime/Logger.h"

namespace Qmsy::CGI {

namespace {

std::function<std::shared_ptr<CgiAPIClient>()>& factoryForTesting() {
    static std::function<std::shared_ptr<CgiAPIClient>()> factory;
    return factory;
}

}  // namespace

std::shared_ptr<CgiAPIClient> createCgiAPIClient() {
    if (factoryForTesting()) {
        return factoryForTesting()();
    }
    Logger::error("groupware client is not available.");
    throw Exception(Message::AUTHENTICATION_FAILED, 0);
}

void setCgiAPIClientFactoryForTesting(std::function<std::shared_ptr<CgiAPIClient>()> factory) {
    factoryForTesting() = std::move(factory);
}

}  // namespace Qmsy::CGI
