/*
 * Wraps the Tamber client for one account held in user_. setAccount gives it a login id and
 * password, and setAccountFromLogin gives it a login's stored session id and token. fromLogin_
 * records which of the two it holds. Every data call goes through onAccount, which checks
 * afterwards whether the client emptied that stored session and turns that into the
 * session-invalid message.
 */
#include "console/HvTCgiAPIClient.h"

#include "console/LoginUser.h"
#include "console/Messages.h"
#include "runtime/Exception.h"
#include "runtime/Logger.h"

namespace Qmsy::CGI {

HvTCgiAPIClient::HvTCgiAPIClient() = default;

HvTCgiAPIClient::~HvTCgiAPIClient() = default;

void HvTCgiAPIClient::setAccount(const std::string& loginId, const std::string& password) {
    user_.setLoginId(loginId);
    user_.setPassword(password);
    // A login-id account is never treated as lost, whatever its session fields become.
    fromLogin_ = false;
}

void HvTCgiAPIClient::setAccountFromLogin(const LoginUser& loginUser) {
    user_.setRssId(loginUser.getRssId());
    user_.setSToken(loginUser.getStoken());
    fromLogin_ = true;
}

Entity::HvTUser& HvTCgiAPIClient::authenticate() {
    if (client_.authenticate(user_)) {
        throw Exception(Message::AUTHENTICATION_FAILED, 0);
    }
    return user_;
}

template <typename Call>
auto HvTCgiAPIClient::onAccount(Call call) -> decltype(call()) {
    // The result is default-constructed first, so every returned type must be
    // default-constructible and assignable.
    decltype(call()) result;
    try {
        result = call();
    } catch (const Exception&) {
        throwIfSessionLost();
        throw;
    }
    throwIfSessionLost();
    return result;
}

void HvTCgiAPIClient::throwIfSessionLost() const {
    // The groupware client empties a session it could not renew.
    if (fromLogin_ && (user_.getRssId().empty() || user_.getSToken().empty())) {
        Logger::error("the groupware session of the login is no longer valid.");
        throw Exception(Message::SESSION_INVALID, 0);
    }
}

int HvTCgiAPIClient::getUsersCount(const std::string& groupId) {
    return onAccount([&] { return client_.getUsersCount(user_, groupId); });
}

std::vector<Entity::HvTUser> HvTCgiAPIClient::getAllUsers() {
    return onAccount([&] { return client_.getAllUsers(user_); });
}

std::vector<Entity::HvTUser> HvTCgiAPIClient::getUsers(const std::string& groupId, int offset,
                                                       int count) {
    return onAccount([&] { return client_.getUsers(user_, groupId, offset, count); });
}

Entity::HvTUser HvTCgiAPIClient::getUserInfo(int hvUserId) {
    return onAccount([&] { return client_.getUserInfo(user_, hvUserId); });
}

std::vector<Entity::HvTGroup> HvTCgiAPIClient::getGroups() {
    return onAccount([&] { return client_.getGroups(user_); });
}

}  // namespace Qmsy::CGI
