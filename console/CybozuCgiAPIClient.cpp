/*
 * Adapts the pages' client interface to the Cybozu client: the account's login id and password are
 * kept in user_, and that user object goes with every call to the Cybozu client.
 */
#include "console/CybozuCgiAPIClient.h"

#include "console/LoginUser.h"
#include "console/Messages.h"
#include "runtime/Exception.h"

namespace Qmsy::CGI {

CybozuCgiAPIClient::CybozuCgiAPIClient() = default;

CybozuCgiAPIClient::~CybozuCgiAPIClient() = default;

void CybozuCgiAPIClient::setAccount(const std::string& loginId, const std::string& password) {
    user_.setLoginId(loginId);
    user_.setPassword(password);
}

void CybozuCgiAPIClient::setAccountFromLogin(const LoginUser& loginUser) {
    user_.setLoginId(loginUser.getLoginId());
    // The stored password is copied, so later calls send the login id and password again.
    user_.setPassword(loginUser.getPassword());
}

Entity::HvTUser& CybozuCgiAPIClient::authenticate() {
    // A refused login becomes the authentication-failure exception; on success user_ holds what
    // the Cybozu client filled in.
    if (!client_.authenticate(user_)) {
        throw Exception(Message::AUTHENTICATION_FAILED, 0);
    }
    return user_;
}

int CybozuCgiAPIClient::getUsersCount(const std::string& groupId) {
    return client_.getUsersCount(user_, groupId);
}

std::vector<Entity::HvTUser> CybozuCgiAPIClient::getAllUsers() {
    return client_.getAllUsers(user_);
}

std::vector<Entity::HvTUser> CybozuCgiAPIClient::getUsers(const std::string& groupId, int offset,
                                                          int count) {
    // Checked before the cast to uint32_t, where -1 would become 4294967295.
    if (offset < 0) {
        return std::vector<Entity::HvTUser>();
    }
    return client_.getUsers(user_, groupId, static_cast<uint32_t>(offset), count);
}

Entity::HvTUser CybozuCgiAPIClient::getUserInfo(int hvUserId) {
    return client_.getUserInfo(user_, hvUserId);
}

std::vector<Entity::HvTGroup> CybozuCgiAPIClient::getGroups() {
    return client_.getGroups(user_);
}

}  // namespace Qmsy::CGI
