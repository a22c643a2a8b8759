// A groupware of the test's own behind the pages' client interface.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/CgiAPIClient.h"

namespace QmsyTest {

// What the fake clients answer, shared by every client built while it is installed.
struct FakeGroupware {
    struct Account {
        std::string loginId;
        std::string password;
        std::string id;  // the groupware user number as text
        std::string name;
        bool administrator = false;
    };
    std::vector<Account> accounts;
    // Replaces the listing of getAllUsers (ids and names) when set.
    std::optional<std::vector<std::pair<std::string, std::string>>> listing;
    // Replaces the user id of a successful login when set.
    std::optional<std::string> authenticatedId;
    // The text of a Qmsy::Exception thrown by getAllUsers / getUserInfo when set.
    std::optional<std::string> allUsersFailure;
    std::optional<std::string> userInfoFailure;
    // Runs at each getUserInfo before it answers, when set: what another process does while a
    // page waits on the groupware.
    std::function<void()> onUserInfo;

    int clientsBuilt = 0;
    int logins = 0;
    std::vector<std::string> passwordsSeen;

    // Makes createCgiAPIClient build fake clients over this groupware until destruction.
    void install();
    ~FakeGroupware();
};

class FakeCgiAPIClient : public Qmsy::CGI::CgiAPIClient {
  public:
    explicit FakeCgiAPIClient(FakeGroupware& groupware) : groupware_(groupware) {}

    void setAccount(const std::string& loginId, const std::string& password) override;
    void setAccountFromLogin(const Qmsy::CGI::LoginUser& loginUser) override;
    Qmsy::Entity::HvTUser& authenticate() override;
    int getUsersCount(const std::string& groupId) override;
    std::vector<Qmsy::Entity::HvTUser> getAllUsers() override;
    std::vector<Qmsy::Entity::HvTUser> getUsers(const std::string& groupId, int offset,
                                                int count) override;
    Qmsy::Entity::HvTUser getUserInfo(int hvUserId) override;
    std::vector<Qmsy::Entity::HvTGroup> getGroups() override;

  private:
    FakeGroupware& groupware_;
    Qmsy::Entity::HvTUser user_;
};

}  // namespace QmsyTest
