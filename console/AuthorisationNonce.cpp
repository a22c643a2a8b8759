/*
 * Derives each scope's nonce as a keyed hex digest of the scope under one session secret.
 * callbackQuery and matches compute the same digest, so a link stays valid until the secret
 * changes. take renews the stored secret only after a match, and giveBack puts back the secret
 * that take handed out.
 */
#include "console/AuthorisationNonce.h"

#include "console/LoginUser.h"
#include "runtime/Secrets.h"

namespace Qmsy::CGI {

std::string AuthorisationNonce::outcomeKey(const std::string& scope) {
    // Example: scope "page=cs" gives "oauthOutcome:page=cs".
    return std::string(OUTCOME_KEY) + ":" + scope;
}

void AuthorisationNonce::renew(LoginUser& user) {
    user.renewSessionSecret(SESSION_KEY);
    // The empty scope gives the key "oauthOutcome:", which stands for the outcomes of every scope.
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
                              const std::string& presented, std::string& spent) {
    if (!matches(user, scope, presented)) {
        return false;
    }
    // The secret is copied before the renewal, because afterwards the session holds the new one.
    const std::string secret = user.getSessionValue(SESSION_KEY);
    // A false result means another request changed the secret first, and `spent` is left
    // untouched.
    if (!user.renewStoredSecret(SESSION_KEY)) {
        return false;
    }
    spent = secret;
    return true;
}

bool AuthorisationNonce::giveBack(LoginUser& user, const std::string& spent) {
    return user.replaceStoredValue(SESSION_KEY, spent);
}

}  // namespace Qmsy::CGI
