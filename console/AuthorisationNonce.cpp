#include "console/AuthorisationNonce.h"

#include "console/LoginUser.h"
#include "runtime/Secrets.h"

namespace Qmsy::CGI {

namespace {

// Bytes of the session's secret.
constexpr std::size_t SECRET_SIZE = 32;

}  // namespace

void AuthorisationNonce::renew(LoginUser& user) {
    user.setSessionValue(SESSION_KEY, randomHex(SECRET_SIZE));
}

std::string AuthorisationNonce::callbackQuery(LoginUser& user, const std::string& scope) {
    if (!user.hasSessionValue(SESSION_KEY)) {
        renew(user);
        user.saveSession();
    }
    return scope + "&" + PARAM + "=" + keyedDigestHex(user.getSessionValue(SESSION_KEY), scope);
}

bool AuthorisationNonce::matches(const LoginUser& user, const std::string& scope,
                                 const std::string& presented) {
    if (!user.hasSessionValue(SESSION_KEY)) {
        return false;
    }
    return sameSecret(presented, keyedDigestHex(user.getSessionValue(SESSION_KEY), scope));
}

}  // namespace Qmsy::CGI
