#include "console/CgiAPIClient.h"

#include "console/RemoteModule.h"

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
    // The client lives in the module of the code that reaches other systems.
    return std::shared_ptr<CgiAPIClient>(remoteEntry().createCgiAPIClient());
}

void setCgiAPIClientFactoryForTesting(std::function<std::shared_ptr<CgiAPIClient>()> factory) {
    factoryForTesting() = std::move(factory);
}

}  // namespace Qmsy::CGI
