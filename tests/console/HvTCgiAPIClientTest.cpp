#include "console/HvTCgiAPIClient.h"

#include <gtest/gtest.h>
#include <picojson.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <utility>
#include <vector>

#include "console/CGI.h"
#include "console/CgiAPIClient.h"
#include "console/LoginUser.h"
#include "runtime/Exception.h"
#include "runtime/Ms932.h"
#include "tests/console/CgiProcess.h"
#include "tests/console/ConsoleFixture.h"

namespace {

using Qmsy::CGI::CgiAPIClient;
using Qmsy::CGI::createCgiAPIClient;
using Qmsy::Entity::HvTUser;

// 45 users in group "sales" (ids 1 to 45), an administrator and one user in no group.
constexpr char SEED[] = R"({
  "groups": [{"key": "sales", "name": "営業部"}],
  "users": [
    {"login": "admin", "password": "admin-pass", "name": "管理 花子", "admin": true},
    {"login": "lone", "password": "pw", "name": "一人 太郎"}
  ],
  "bulkUsers": [{"count": 45, "prefix": "user", "password": "pw", "groups": ["sales"]}]
})";

// The groupware stand-in started locally by the client, from the test's install root.
class HvTCgiAPIClientTest : public QmsyTest::ConsoleTest {
  protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        writeSettings("ACCESS_METHOD=local\n");
        const std::string seed = root_.write("seed.json", SEED);
        // The tool prints the created ids as JSON, and the group's id is read from it.
        const std::string ids = QmsyTest::runTool({QMSY_PYTHON, QMSY_STANDIN_DIR "/seed.py", "init",
                                                   "--root", root_.path(), "--seed", seed});
        picojson::value parsed;
        // picojson::parse returns an empty string on success. Otherwise the tool's output is
        // printed with the failure.
        ASSERT_EQ("", picojson::parse(parsed, ids)) << ids;
        salesId_ = parsed.get("groups").get("sales").to_str();
    }

    // The request log of the stand-in, one object per request.
    std::vector<picojson::value> requestLog() const {
        std::vector<picojson::value> entries;
        std::istringstream in(QmsyTest::TempDir::read(root_.file("data/standin/requests.log")));
        for (std::string line; std::getline(in, line);) {
            picojson::value entry;
            // Each log line is one JSON object, parsed in file order, so an index into the vector
            // matches the request order.
            picojson::parse(entry, line);
            entries.push_back(entry);
        }
        return entries;
    }

    static std::shared_ptr<CgiAPIClient> loggedIn(const std::string& loginId,
                                                  const std::string& password) {
        auto client = createCgiAPIClient();
        client->setAccount(loginId, password);
        // authenticate throws on refusal, so a returned client is always logged in.
        client->authenticate();
        return client;
    }

    std::string salesId_;
};

std::vector<std::string> idsOf(const std::vector<HvTUser>& users) {
    std::vector<std::string> ids;
    for (const HvTUser& user : users) {
        ids.push_back(user.getId());
    }
    return ids;
}

TEST_F(HvTCgiAPIClientTest, EachClientHasItsOwnAccount) {
    const auto first = createCgiAPIClient();
    const auto second = createCgiAPIClient();
    // Each call builds a new client, so accounts set on one never reach the other.
    ASSERT_NE(first.get(), second.get());

    first->setAccount("admin", "admin-pass");
    const HvTUser& user = first->authenticate();
    EXPECT_EQ("1", user.getId());
    EXPECT_FALSE(user.getRssId().empty());
    EXPECT_FALSE(user.getSToken().empty());
    // A freshly authenticated groupware user is reported with users id -1.
    EXPECT_EQ(-1, user.getSyncUsersId());

    second->setAccount("admin", "wrong");
    try {
        second->authenticate();
        FAIL() << "a wrong password must be refused";
    } catch (const Qmsy::Exception& e) {
        EXPECT_EQ(Qmsy::toMs932("認証に失敗しました。"), e.message());
        // A refused password throws the authentication-failed message with code 0.
        EXPECT_EQ(0, e.code());
    }
}

TEST_F(HvTCgiAPIClientTest, DirectoryOperations) {
    const auto client = loggedIn("admin", "admin-pass");
    // "all" counts the 45 bulk users plus admin and lone. "0" counts only the two users in no
    // group.
    EXPECT_EQ(47, client->getUsersCount("all"));
    EXPECT_EQ(2, client->getUsersCount("0"));
    EXPECT_EQ(45, client->getUsersCount(salesId_));
    EXPECT_EQ(47u, client->getAllUsers().size());

    // Offset 40 with limit 20 leaves the last 5 of the 45 sales users. Their ids 43 to 47 show
    // that the bulk users follow admin and lone; the 41st bulk user is first.
    const auto page = client->getUsers(salesId_, 40, 20);
    EXPECT_EQ((std::vector<std::string>{"43", "44", "45", "46", "47"}), idsOf(page));
    ASSERT_FALSE(page.empty());
    EXPECT_EQ("ユーザー41", page[0].getName());
    // An offset past the last user gives an empty page rather than an error.
    EXPECT_TRUE(client->getUsers(salesId_, 60, 20).empty());
    EXPECT_EQ(20u, client->getUsers("all", 0, 20).size());

    const HvTUser info = client->getUserInfo(1);
    EXPECT_EQ("管理 花子", info.getName());
    EXPECT_EQ("1", info.getLevel());
    // Only the administrator reports level "1".
    EXPECT_NE("1", client->getUserInfo(2).getLevel());
    // An unknown user id throws.
    EXPECT_THROW(client->getUserInfo(999), Qmsy::Exception);

    const auto groups = client->getGroups();
    ASSERT_EQ(1u, groups.size());
    EXPECT_EQ(salesId_, groups[0].getId());
}

TEST_F(HvTCgiAPIClientTest, StoredSessionIsUsedWithoutPassword) {
    Qmsy::CGI::LoginUser admin;
    admin.login("admin", "admin-pass");
    // The log size is taken after the LoginUser's own login, so only the client's requests are
    // checked below.
    const auto before = requestLog().size();
    const auto client = createCgiAPIClient();
    client->setAccountFromLogin(admin);
    EXPECT_EQ(47, client->getUsersCount("all"));
    EXPECT_EQ("管理 花子", client->getUserInfo(1).getName());

    const auto log = requestLog();
    ASSERT_LT(before, log.size());
    for (std::size_t i = before; i < log.size(); ++i) {
        const picojson::value& entry = log[i];
        EXPECT_NE("certify", entry.get("cmd").to_str());
        // No request after the mark sends a certify command or has "_word" in its body, and each
        // one carries the login's stored session id as its hvqSid cookie.
        EXPECT_EQ(std::string::npos, entry.get("body").to_str().find("_word"));
        EXPECT_EQ(admin.getRssId(), entry.get("cookies").get("hvqSid").to_str());
    }
}

// A stored session the groupware has dropped: every operation asks to come back through the
// option menu, and no login (which would carry no login id) is sent.
TEST_F(HvTCgiAPIClientTest, ALostStoredSessionSendsNoLogin) {
    Qmsy::CGI::LoginUser admin;
    admin.login("admin", "admin-pass");
    QmsyTest::runTool(
        {QMSY_PYTHON, QMSY_STANDIN_DIR "/seed.py", "expire", "--dir", root_.file("data/standin")});
    const auto before = requestLog().size();
    const std::string option =
        Qmsy::toMs932("認証に失敗しました。オプションメニュー経由で再度遷移してください。");
    const std::vector<std::pair<const char*, std::function<void(CgiAPIClient&)>>> operations = {
        {"count", [](CgiAPIClient& c) { c.getUsersCount("all"); }},
        {"all users", [](CgiAPIClient& c) { c.getAllUsers(); }},
        {"page", [](CgiAPIClient& c) { c.getUsers("all", 0, 20); }},
        {"user", [](CgiAPIClient& c) { c.getUserInfo(1); }},
        {"groups", [](CgiAPIClient& c) { c.getGroups(); }},
    };
    // Each operation gets a fresh client from the stored login, so no failure of an earlier
    // operation carries over.
    for (const auto& [label, operation] : operations) {
        const auto client = createCgiAPIClient();
        client->setAccountFromLogin(admin);
        try {
            operation(*client);
            ADD_FAILURE() << label << ": no exception";
        } catch (const Qmsy::Exception& e) {
            EXPECT_EQ(option, e.message()) << label;
        }
    }
    const auto log = requestLog();
    ASSERT_LT(before, log.size());
    for (std::size_t i = before; i < log.size(); ++i) {
        // No request made with the lost session logs in again by certify.
        EXPECT_NE("certify", log[i].get("cmd").to_str());
    }
    // A client given a login id still logs in again.
    EXPECT_EQ(47, loggedIn("admin", "admin-pass")->getUsersCount("all"));
}

}  // namespace
