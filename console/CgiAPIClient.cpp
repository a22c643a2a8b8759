#include "console/CgiAPIClient.h"

#include "console/HvTCgiAPIClient.h"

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
    return std::make_shared<HvTCgiAPIClient>();
}

void setCgiAPIClientFactoryForTesting(std::function<std::shared_ptr<CgiAPIClient>()> factory) {
    factoryForTesting() = std::move(factory);
}

}  // namespace Qmsy::CGI
