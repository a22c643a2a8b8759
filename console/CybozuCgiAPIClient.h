// The pages' client interface over the Cybozu Office client.
#pragma once

#include "client/cybozu/CybozuAPIClient.h"
#include "client/tamber/entity/HvTUser.h"
#include "console/CgiAPIClient.h"

namespace Qmsy::CGI {

// Acts as one user without a users row (users-row id -1): the account given by setAccount or
// setAccountFromLogin, whose login id and password go with every request; a login fills in
// the user's Cybozu id. Groups come back flat, without sub-groups.
class CybozuCgiAPIClient : public CgiAPIClient {
  public:
    // Reads the settings and opens the transport; throws what building the Cybozu client
    // throws.
    CybozuCgiAPIClient();
    ~CybozuCgiAPIClient() override;

    void setAccount(const std::string& loginId, const std::string& password) override;
    // The login id and password stored at the user's last login.
    void setAccountFromLogin(const LoginUser& loginUser) override;
    Entity::HvTUser& authenticate() override;
    int getUsersCount(const std::string& groupId) override;
    std::vector<Entity::HvTUser> getAllUsers() override;
    // A negative offset gives no users.
    std::vector<Entity::HvTUser> getUsers(const std::string& groupId, int offset,
                                          int count) override;
    Entity::HvTUser getUserInfo(int hvUserId) override;
    std::vector<Entity::HvTGroup> getGroups() override;

  private:
    API::CybozuAPIClient client_;
    Entity::HvTUser user_;
};

}  // namespace Qmsy::CGI
