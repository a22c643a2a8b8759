#include "console/HvTCgiAPIClient.h"

#include "console/LoginUser.h"
#include "console/Messages.h"
#include "runtime/Exception.h"

namespace Qmsy::CGI {

HvTCgiAPIClient::HvTCgiAPIClient() = default;

HvTCgiAPIClient::~HvTCgiAPIClient() = default;

void HvTCgiAPIClient::setAccount(const std::string& loginId, const std::string& password) {
    user_.setLoginId(loginId);
    user_.setPassword(password);
}

void HvTCgiAPIClient::setAccountFromLogin(const LoginUser& loginUser) {
    user_.setRssId(loginUser.getRssId());
    user_.setSToken(loginUser.getStoken());
}

Entity::HvTUser& HvTCgiAPIClient::authenticate() {
    if (client_.authenticate(user_)) {
        throw Exception(Message::AUTHENTICATION_FAILED, 0);
    }
    return user_;
}

int HvTCgiAPIClient::getUsersCount(const std::string& groupId) {
    return client_.getUsersCount(user_, groupId);
}

std::vector<Entity::HvTUser> HvTCgiAPIClient::getAllUsers() {
    return client_.getAllUsers(user_);
}

std::vector<Entity::HvTUser> HvTCgiAPIClient::getUsers(const std::string& groupId, int offset,
                                                       int count) {
    return client_.getUsers(user_, groupId, offset, count);
}

Entity::HvTUser HvTCgiAPIClient::getUserInfo(int hvUserId) {
    return client_.getUserInfo(user_, hvUserId);
}

std::vector<Entity::HvTGroup> HvTCgiAPIClient::getGroups() {
    return client_.getGroups(user_);
}

}  // namespace Qmsy::CGI
