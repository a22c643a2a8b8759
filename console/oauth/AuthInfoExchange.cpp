// The exchange of an authorization code with Google's token endpoint, apart from the rest of
// the updater: only programs that call it carry the network client.
#include "console/oauth/AuthInfoUpdater.h"

#include "console/Messages.h"
#include "console/oauth/OAuthClientConfig.h"
#include "console/oauth/OAuthCodeExchanger.h"
#include "runtime/Exception.h"
#include "runtime/Logger.h"

namespace Qmsy::OAuth {

void AuthInfoUpdater::exchangeAuthorizationCode(const std::string& code) {
    Logger::trace("AuthInfoUpdater::exchangeAuthorizationCode()");
    if (code.empty()) {
        throw Exception(CGI::Message::AUTHORIZATION_CODE_REQUIRED, 0);
    }
    OAuthCodeExchanger exchanger(OAuthClientConfig::AUTHORIZATION_APP_TYPE);
    updateAuthInfo(exchanger.exchangeCode(code));
}

}  // namespace Qmsy::OAuth
