/*
 * Carries out the form token rules. renew and of keep the token as a session secret under
 * SESSION_KEY through LoginUser. require checks a POST against the session's token and account,
 * logging a line and refusing with REQUEST_REFUSED on any mismatch.
 */
#include "console/FormToken.h"

#include "console/CgiRequest.h"
#include "console/LoginUser.h"
#include "console/Messages.h"
#include "runtime/Exception.h"
#include "runtime/Logger.h"
#include "runtime/Secrets.h"

namespace Qmsy::CGI {

void FormToken::renew(LoginUser& user) {
    user.renewSessionSecret(SESSION_KEY);
}

std::string FormToken::of(LoginUser& user) {
    return user.sessionSecret(SESSION_KEY);
}

std::string FormToken::accountOf(const LoginUser& user) {
    return std::to_string(user.getHvUserId());
}

void FormToken::require(const LoginUser& user, const CgiRequest& request) {
    // Repetitions are refused before any value is read, because getPostParam would otherwise pick
    // one of the copies.
    if (request.isRepeatedPostParam(FIELD) || request.isRepeatedPostParam(ACCOUNT_FIELD)) {
        // The last of two accounts could be the session's own after another account's.
        Logger::error("POST that gives the form token or the account more than once is refused.");
        throw Exception(Message::REQUEST_REFUSED, 0);
    }
    // A session that holds no token refuses every POST, even one that gives an empty field.
    if (!user.hasSessionValue(SESSION_KEY) ||
        !sameSecret(request.getPostParam(FIELD), user.getSessionValue(SESSION_KEY))) {
        Logger::error("POST without the session's form token is refused.");
        throw Exception(Message::REQUEST_REFUSED, 0);
    }
    // The texts are compared exactly, so for user 42 the field "42" passes but "042" or " 42" does
    // not.
    if (request.getPostParam(ACCOUNT_FIELD) != accountOf(user)) {
        Logger::error("POST of a form rendered for another account than the session's is refused.");
        throw Exception(Message::REQUEST_REFUSED, 0);
    }
}

}  // namespace Qmsy::CGI
