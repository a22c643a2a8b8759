// The pages' groupware client over the Halvern's Tamber client.
#pragma once

#include "client/tamber/HvTAPIClient.h"
#include "client/tamber/entity/HvTUser.h"
#include "console/CgiAPIClient.h"

namespace Qmsy::CGI {

// Acts as one groupware user without a users row (users-row id -1): the account given by
// setAccount or setAccountFromLogin, which a login fills with the groupware user id,
// session id and token.
//
// A client given the stored session of the login never logs in (it has no login id to send):
// when the groupware no longer knows that session, every operation throws Qmsy::Exception
// "認証に失敗しました。オプションメニュー経由で再度遷移してください。" (MS932), so that the
// person comes back through the option menu, which logs in anew.
class HvTCgiAPIClient : public CgiAPIClient {
  public:
    // Reads the groupware's version file and the settings and opens the transport; a bad
    // address is no error here, the first call fails.
    HvTCgiAPIClient();
    ~HvTCgiAPIClient() override;

    void setAccount(const std::string& loginId, const std::string& password) override;
    void setAccountFromLogin(const LoginUser& loginUser) override;
    Entity::HvTUser& authenticate() override;
    int getUsersCount(const std::string& groupId) override;
    std::vector<Entity::HvTUser> getAllUsers() override;
    std::vector<Entity::HvTUser> getUsers(const std::string& groupId, int offset,
                                          int count) override;
    Entity::HvTUser getUserInfo(int hvUserId) override;
    std::vector<Entity::HvTGroup> getGroups() override;

  private:
    // Runs `call` and returns its result; throws the option-menu text instead of the call's
    // own failure, or after it, when the stored session of the login was lost.
    template <typename Call>
    auto onAccount(Call call) -> decltype(call());
    void throwIfSessionLost() const;

    API::HvTAPIClient client_;
    Entity::HvTUser user_;
    // The account is the stored session of the login.
    bool fromLogin_ = false;
};

}  // namespace Qmsy::CGI
