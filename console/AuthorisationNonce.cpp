#include "console/AuthorisationNonce.h"

#include "console/LoginUser.h"
#include "runtime/Secrets.h"

namespace Qmsy::CGI {

std::string AuthorisationNonce::outcomeKey(const std::string& scope) {
    return std::string(OUTCOME_KEY) + ":" + scope;
}

void AuthorisationNonce::renew(LoginUser& user) {
    user.renewSessionSecret(SESSION_KEY);
    user.removeSessionValues(outcomeKey(""));
}

std::string AuthorisationNonce::callbackQuery(LoginUser& user, const std::string& scope) {
    return scope + "&" + PARAM + "=" + keyedDigestHex(user.sessionSecret(SESSION_KEY), scope);
}

bool AuthorisationNonce::matches(const LoginUser& user, const std::string& scope,
                                 const std::string& presented) {
    if (!user.hasSessionValue(SESSION_KEY)) {
        return false;
    }
    return sameSecret(presented, keyedDigestHex(user.getSessionValue(SESSION_KEY), scope));
}

bool AuthorisationNonce::take(LoginUser& user, const std::string& scope,
                              const std::string& presented) {
    return matches(user, scope, presented) && user.renewStoredSecret(SESSION_KEY);
}

}  // namespace Qmsy::CGI
