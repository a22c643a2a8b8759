// The console's client interface served by the Cybozu client, mirroring the groupware
// adapter's contract.
#include "console/CybozuCgiAPIClient.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "console/CgiRequest.h"
#include "console/LoginUser.h"
#include "runtime/Exception.h"
#include "runtime/Ms932.h"
#include "store/Clock.h"
#include "store/HalvernsUser.h"
#include "store/ServiceManager.h"
#include "store/Session.h"
#include "tests/cybozu/CybozuFixture.h"

namespace {

using Qmsy::CGI::CybozuCgiAPIClient;
using Qmsy::Entity::HvTUser;

// Runs the Cybozu client fixture's setup and then switches its transport to HTTP, so each client
// in these tests talks to the fixture's groupware over HTTP and every request it sends lands in
// the request log read below.
class CybozuCgiAPIClientTest : public QmsyTest::CybozuClientTest {
  protected:
    void SetUp() override {
        CybozuClientTest::SetUp();
        useStandin(QmsyTest::Transport::HTTP);
    }
};

// A good login answers the groupware's user id "2" with no synchronised users row (-1), and a
// wrong password throws the MS932 refusal text with code 0.
TEST_F(CybozuCgiAPIClientTest, LoginGivesTheUserWithItsCybozuId) {
    CybozuCgiAPIClient client;
    // The password holds an ampersand and angle brackets and is converted to MS932, so the login
    // only succeeds if those characters reach the groupware intact.
    client.setAccount("taro", Qmsy::toMs932("taro &<pass>"));
    const HvTUser& user = client.authenticate();
    EXPECT_EQ("2", user.getId());
    EXPECT_EQ(-1, user.getSyncUsersId());

    CybozuCgiAPIClient refused;
    refused.setAccount("taro", "wrong");
    try {
        refused.authenticate();
        // Reached only when authenticate returned instead of throwing.
        ADD_FAILURE() << "no exception";
    } catch (const Qmsy::Exception& e) {
        EXPECT_EQ(Qmsy::toMs932("認証に失敗しました。"), e.message());
        EXPECT_EQ(0, e.code());
    }
    // The refused login changed nothing: the same adapter logs in with the right password.
    refused.setAccount("taro", Qmsy::toMs932("taro &<pass>"));
    EXPECT_EQ("2", refused.authenticate().getId());
}

// A session saved in the store and read back through its cookie gives the client its login; the
// one recorded request must carry the session user's login id and credentials the groupware
// accepts.
TEST_F(CybozuCgiAPIClientTest, StoredLoginGoesWithEveryRequest) {
    auto& services = Qmsy::Service::ServiceManager::getInstance();
    const int32_t usersId = addUsersRow(2, 20, "taro", "taro &<pass>", false);
    Qmsy::DB::Session session;
    session.setUsersId(usersId);
    session.generateSessionId();
    // The login time is stored as whole seconds, the clock's milliseconds divided by 1000.
    session.setContent(Qmsy::CGI::LoginUser::LOGIN_TIME_KEY,
                       std::to_string(Qmsy::DB::Clock::nowMillis() / 1000));
    services.getSessionService().saveSession(session);
    // CgiRequest::parse reads the method and cookie from the environment; both are removed right
    // after so later tests start without them.
    setenv("REQUEST_METHOD", "GET", 1);
    setenv("HTTP_COOKIE", ("sync_session=" + session.getSessionId()).c_str(), 1);
    Qmsy::CGI::CgiRequest request;
    std::istringstream noBody;
    request.parse(noBody);
    unsetenv("HTTP_COOKIE");
    unsetenv("REQUEST_METHOD");
    Qmsy::CGI::LoginUser loginUser;
    loginUser.loadSession(request);

    CybozuCgiAPIClient client;
    client.setAccountFromLogin(loginUser);
    EXPECT_EQ("管理 花子", client.getUserInfo(1).getName());
    // Exactly one request is logged, so getUserInfo carried the stored login itself.
    const auto requests = standin().requestLog();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("taro", QmsyTest::textOf(requests[0], "username"));
    EXPECT_EQ("accepted", QmsyTest::textOf(requests[0], "credentials"));
}

// As admin the directory holds three users and group "0" one (id "3"); a negative offset gives an
// empty page, each group has no subgroups, and an unknown user id throws.
TEST_F(CybozuCgiAPIClientTest, DirectoryAsTheConsoleSeesIt) {
    CybozuCgiAPIClient client;
    client.setAccount("admin", "admin-pass");
    EXPECT_EQ(3, client.getUsersCount("all"));
    EXPECT_EQ(3u, client.getAllUsers().size());
    EXPECT_EQ(1, client.getUsersCount("0"));
    const auto alone = client.getUsers("0", 0, 10);
    ASSERT_EQ(1u, alone.size());
    EXPECT_EQ("3", alone[0].getId());
    EXPECT_TRUE(client.getUsers("0", -1, 10).empty());
    const auto groups = client.getGroups();
    ASSERT_EQ(2u, groups.size());
    for (const auto& group : groups) {
        EXPECT_TRUE(group.getSubGroups().empty()) << group.getId();
    }
    EXPECT_THROW(client.getUserInfo(99), Qmsy::Exception);

    // With a refused login the count comes back as 0 rather than throwing, while getAllUsers
    // throws.
    client.setAccount("admin", "wrong");
    EXPECT_EQ(0, client.getUsersCount("all"));
    EXPECT_THROW(client.getAllUsers(), Qmsy::Exception);
}

}  // namespace
