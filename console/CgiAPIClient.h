// The groupware operations that the login and the pages use, and the factory of their client.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/tamber/entity/HvTGroup.h"
#include "client/tamber/entity/HvTUser.h"

namespace Qmsy::CGI {

class LoginUser;

// A client acts for one account, given by setAccount or setAccountFromLogin before any
// other call, and lives for one piece of work of one request.
class CgiAPIClient {
  public:
    CgiAPIClient() = default;
    virtual ~CgiAPIClient() = default;
    CgiAPIClient(const CgiAPIClient&) = delete;
    CgiAPIClient& operator=(const CgiAPIClient&) = delete;

    // The login id and password of a login form or link; the first groupware call logs in.
    virtual void setAccount(const std::string& loginId, const std::string& password) = 0;
    // The groupware session stored at the user's last login; no password is sent.
    virtual void setAccountFromLogin(const LoginUser& loginUser) = 0;
    // Logs in. Returns the client's user with groupware user id, session id and token; the
    // reference lives as long as the client. Throws Qmsy::Exception "認証に失敗しました。"
    // (MS932) when the groupware refuses the login.
    virtual Entity::HvTUser& authenticate() = 0;
    // The number of users of the group ("all": every user, "0": users in no group); 0 when
    // the groupware call fails.
    virtual int getUsersCount(const std::string& groupId) = 0;
    // Every groupware user with id and name (UTF-8). Throws Qmsy::Exception with the
    // groupware's error text.
    virtual std::vector<Entity::HvTUser> getAllUsers() = 0;
    // At most `count` users of the group from position `offset` (0-based). Throws as above.
    virtual std::vector<Entity::HvTUser> getUsers(const std::string& groupId, int offset,
                                                  int count) = 0;
    // The user with name (UTF-8) and level ("1": administrator). Throws as above.
    virtual Entity::HvTUser getUserInfo(int hvUserId) = 0;
    // The top-level groups with their sub-groups. Throws as above.
    virtual std::vector<Entity::HvTGroup> getGroups() = 0;
};

// A new groupware client (HvTCgiAPIClient). Throws what building the client throws.
std::shared_ptr<CgiAPIClient> createCgiAPIClient();

// Makes createCgiAPIClient call `factory` instead; an empty function restores the groupware
// client. For tests.
void setCgiAPIClientFactoryForTesting(std::function<std::shared_ptr<CgiAPIClient>()> factory);

}  // namespace Qmsy::CGI
