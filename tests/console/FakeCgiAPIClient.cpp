/*
 * Serves the console's client interface from a groupware held by the test. FakeGroupware::install
 * registers a factory that builds a new FakeCgiAPIClient per call, counting each build, and every
 * client holds the one FakeGroupware by reference, so it must outlive them. Each client keeps its
 * own user_ as its account state: setAccount or setAccountFromLogin fill it, and authenticate
 * matches it against the shared accounts while recording every password tried. Directory calls
 * read the accounts or the optional override fields and throw Qmsy::Exception when a failure text
 * is set.
 */
#include "tests/console/FakeCgiAPIClient.h"

#include "console/LoginUser.h"
#include "runtime/Exception.h"
#include "runtime/Ms932.h"

namespace QmsyTest {

// The factory captures this, so the groupware must stay alive while the factory is registered.
void FakeGroupware::install() {
    Qmsy::CGI::setCgiAPIClientFactoryForTesting([this] {
        ++clientsBuilt;
        return std::make_shared<FakeCgiAPIClient>(*this);
    });
}

// Resets the factory with an empty function, since the installed one points at this object.
FakeGroupware::~FakeGroupware() {
    Qmsy::CGI::setCgiAPIClientFactoryForTesting({});
}

void FakeCgiAPIClient::setAccount(const std::string& loginId, const std::string& password) {
    user_.setLoginId(loginId);
    user_.setPassword(password);
}

// Only the rss id and token are copied; login id and password keep any earlier setAccount values.
void FakeCgiAPIClient::setAccountFromLogin(const Qmsy::CGI::LoginUser& loginUser) {
    user_.setRssId(loginUser.getRssId());
    user_.setSToken(loginUser.getStoken());
}

// The password is recorded before matching, so refused tries show in passwordsSeen too. The first
// account matching both fields wins; logins is raised first, so the first login of id "2" gets rss
// id "rss-2-1". authenticatedId replaces only the returned id, not the rss id or token.
Qmsy::Entity::HvTUser& FakeCgiAPIClient::authenticate() {
    groupware_.passwordsSeen.push_back(user_.getPassword());
    for (const FakeGroupware::Account& account : groupware_.accounts) {
        if (account.loginId == user_.getLoginId() && account.password == user_.getPassword()) {
            ++groupware_.logins;
            user_.setId(groupware_.authenticatedId.value_or(account.id));
            user_.setRssId("rss-" + account.id + "-" + std::to_string(groupware_.logins));
            user_.setSToken("token-" + account.id);
            return user_;
        }
    }
    throw Qmsy::Exception(Qmsy::toMs932("認証に失敗しました。"), 0);
}

// Ignores the group and the login: always the number of accounts.
int FakeCgiAPIClient::getUsersCount(const std::string& /*groupId*/) {
    return static_cast<int>(groupware_.accounts.size());
}

// The failure check comes first; a set listing replaces the accounts, and each user carries only
// id and name.
std::vector<Qmsy::Entity::HvTUser> FakeCgiAPIClient::getAllUsers() {
    if (groupware_.allUsersFailure) {
        throw Qmsy::Exception(*groupware_.allUsersFailure, 0);
    }
    std::vector<std::pair<std::string, std::string>> listing;
    if (groupware_.listing) {
        listing = *groupware_.listing;
    } else {
        for (const FakeGroupware::Account& account : groupware_.accounts) {
            listing.emplace_back(account.id, account.name);
        }
    }
    std::vector<Qmsy::Entity::HvTUser> users;
    for (const auto& [id, name] : listing) {
        Qmsy::Entity::HvTUser user;
        user.setId(id);
        user.setName(name);
        users.push_back(user);
    }
    return users;
}

// Pages over getAllUsers, so its failures pass through; with three users, offset 1 and count 10
// yield indices 1 and 2.
std::vector<Qmsy::Entity::HvTUser> FakeCgiAPIClient::getUsers(const std::string& /*groupId*/,
                                                              int offset, int count) {
    std::vector<Qmsy::Entity::HvTUser> all = getAllUsers();
    std::vector<Qmsy::Entity::HvTUser> page;
    for (int i = offset; i < offset + count && i < static_cast<int>(all.size()); ++i) {
        page.push_back(all[static_cast<std::size_t>(i)]);
    }
    return page;
}

// The hook runs before the failure check, so it fires even on a failing call. Ids are matched as
// text from std::to_string, and administrators get level "1", others "0".
Qmsy::Entity::HvTUser FakeCgiAPIClient::getUserInfo(int hvUserId) {
    if (groupware_.onUserInfo) {
        groupware_.onUserInfo();
    }
    if (groupware_.userInfoFailure) {
        throw Qmsy::Exception(*groupware_.userInfoFailure, 0);
    }
    for (const FakeGroupware::Account& account : groupware_.accounts) {
        if (account.id == std::to_string(hvUserId)) {
            Qmsy::Entity::HvTUser user;
            user.setId(account.id);
            user.setName(account.name);
            user.setLevel(account.administrator ? "1" : "0");
            return user;
        }
    }
    throw Qmsy::Exception("no such user", 0);
}

std::vector<Qmsy::Entity::HvTGroup> FakeCgiAPIClient::getGroups() {
    return {};
}

}  // namespace QmsyTest
