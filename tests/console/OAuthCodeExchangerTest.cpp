/*
 * Tests two paths that reach a local token endpoint: how OAuthCodeExchanger finds its proxy and
 * reports failures, and how AuthInfoUpdater stores the tokens an exchange returns. Each test
 * writes the settings text with settings(...), then either runs exchangeCode or only builds an
 * exchanger and reads the proxy host and port it parsed. The fixture's endpoint records CONNECT
 * requests through its proxy apart from the requests it answers, so each test can count both. Logs
 * are checked for the expected lines, and expectNoSecretLogged checks that no secret appears in
 * them.
 */
#include "console/oauth/OAuthCodeExchanger.h"

#include <gtest/gtest.h>

#include <Poco/Exception.h>
#include <Poco/Net/NetException.h>

#include <limits>
#include <typeinfo>

#include "console/oauth/AuthInfoUpdater.h"
#include "runtime/Exception.h"
#include "store/Auth.h"
#include "store/User.h"
#include "store/UserLockGuard.h"
#include "store/UserService.h"
#include "tests/console/OAuthTestSupport.h"
#include "tests/console/TokenEndpoint.h"

namespace {

using Qmsy::OAuth::AuthInfoUpdater;
using Qmsy::OAuth::OAuthCodeExchanger;
using Qmsy::OAuth::OAuthToken;
using QmsyTest::sjis;

constexpr char PROXY_USER[] = "proxy-user";
constexpr char PROXY_PASSWORD[] = "proxy-pass:word";

// Every test here starts the endpoint together with its proxy, passing localhost and the same user
// and password that the settings below repeat.
class OAuthCodeExchangerTest : public QmsyTest::TokenEndpointTest {
  protected:
    void SetUp() override {
        TokenEndpointTest::SetUp();
        start({"localhost", PROXY_USER, PROXY_PASSWORD});
    }

    std::string proxyUri() const {
        return "http://127.0.0.1:" + std::to_string(endpoint_->proxyPort());
    }
    // A port on which nothing listens.
    static constexpr char DEAD_PORT[] = "1";
};

// Each case must tunnel through the proxy. In the third case PROXY_PORT names a port where nothing
// listens, so a successful exchange shows that PROXY_URI took precedence over host and port.
TEST_F(OAuthCodeExchangerTest, TheProxyComesFromTheUriOrTheHostAndPortTheUriWinning) {
    const std::string credentials =
        std::string("PROXY_USER=") + PROXY_USER + "\nPROXY_PASSWORD=" + PROXY_PASSWORD + "\n";
    const std::string port = std::to_string(endpoint_->proxyPort());
    const struct {
        const char* name;
        std::string settings;
    } cases[] = {
        {"uri", "PROXY_URI=" + proxyUri() + "\n" + credentials},
        {"host and port", "PROXY_HOST=127.0.0.1\nPROXY_PORT=" + port + "\n" + credentials},
        {"uri over host and port", "PROXY_URI=" + proxyUri() + "\nPROXY_HOST=127.0.0.1\n" +
                                       "PROXY_PORT=" + DEAD_PORT + "\n" + credentials},
    };
    // proxyRequests() keeps every request since SetUp, so after case n it holds n entries. The
    // ASSERT with ++tunnels therefore demands exactly one new tunnel per case.
    std::size_t tunnels = 0;
    for (const auto& c : cases) {
        settings(c.settings);
        const OAuthToken token = OAuthCodeExchanger(4).exchangeCode("4/code");
        EXPECT_EQ("ya29.endpoint-access", token.getAccessToken()) << c.name;
        const auto proxied = endpoint_->proxyRequests();
        ASSERT_EQ(++tunnels, proxied.size()) << c.name;
        EXPECT_EQ("CONNECT", proxied.back().at("method").to_str());
        EXPECT_EQ("localhost:" + std::to_string(endpoint_->port()),
                  proxied.back().at("target").to_str());
        EXPECT_EQ(PROXY_USER, proxied.back().at("user").to_str());
        EXPECT_TRUE(proxied.back().at("allowed").get<bool>());
    }
    // Every request the endpoint answered arrived through a tunnel; none went around the proxy.
    EXPECT_EQ(tunnels, endpoint_->requests().size());
    // The host and port are logged, but the password never is.
    EXPECT_NE(std::string::npos, logText().find("use proxy , host: 127.0.0.1, port: " + port));
    expectNoSecretLogged({PROXY_PASSWORD, "secret-4", "4/code", "ya29.endpoint-access"});
}

// The proxy refuses the CONNECT, marked allowed false, so the exchange throws Poco's HTTPException
// and the endpoint never sees the code.
TEST_F(OAuthCodeExchangerTest, AWrongProxyPasswordEndsTheExchangeBeforeTheEndpoint) {
    settings("PROXY_URI=" + proxyUri() + "\nPROXY_USER=" + PROXY_USER +
             "\nPROXY_PASSWORD=wrong-password\n");
    EXPECT_THROW(OAuthCodeExchanger(4).exchangeCode("4/code"), Poco::Net::HTTPException);
    const auto proxied = endpoint_->proxyRequests();
    ASSERT_EQ(1u, proxied.size());
    EXPECT_FALSE(proxied[0].at("allowed").get<bool>());
    EXPECT_TRUE(endpoint_->requests().empty());
    expectNoSecretLogged({"wrong-password", "secret-4", "4/code"});
}

TEST_F(OAuthCodeExchangerTest, WithoutAProxyHostTheEndpointIsReachedDirectly) {
    // The port alone, and a port that is no number (8080 then), name no proxy.
    for (const char* port : {"", "abc", DEAD_PORT}) {
        settings(std::string("PROXY_PORT=") + port + "\n");
        EXPECT_EQ("ya29.endpoint-access",
                  OAuthCodeExchanger(4).exchangeCode("4/code").getAccessToken())
            << port;
    }
    EXPECT_TRUE(endpoint_->proxyRequests().empty());
    // Three cases, so three direct requests and no tunnels.
    EXPECT_EQ(3u, endpoint_->requests().size());
}

// The port text is read as a signed 32-bit decimal, and any value in that range is kept, even 0 or
// -1. Empty text, trailing letters, hex, or a bare sign fall back to 8080 with a "not a number"
// debug line. For example, "2147483648" is one past INT32_MAX, so it gives 8080 with "out of
// range".
TEST_F(OAuthCodeExchangerTest, APortThatIsNoNumberGives8080WithADebugLine) {
    const struct {
        const char* text;
        int32_t port;
        const char* problem;
    } cases[] = {
        {"3128", 3128, nullptr},
        {"+0", 0, nullptr},
        {"-1", -1, nullptr},
        {"2147483647", 2147483647, nullptr},
        {"-2147483648", std::numeric_limits<int32_t>::min(), nullptr},
        {"", 8080, "not a number"},
        {"80a", 8080, "not a number"},
        {"0x50", 8080, "not a number"},
        {"-", 8080, "not a number"},
        {"2147483648", 8080, "out of range"},
        {"99999999999999999999", 8080, "out of range"},
    };
    for (const auto& c : cases) {
        settings("PROXY_HOST=proxy.test\nPROXY_PORT=" + std::string(c.text) + "\n");
        // The mark limits countLogLines to the lines this construction writes, not those of
        // earlier cases.
        const std::size_t mark = logMark();
        // The exchanger is only built and queried; no exchange is made.
        const OAuthCodeExchanger exchanger(51);
        EXPECT_EQ(c.port, exchanger.getProxyPort()) << c.text;
        EXPECT_EQ("proxy.test", exchanger.getProxyHost());
        // Exactly one bad-param line for each bad text, and none for a good one.
        EXPECT_EQ(c.problem != nullptr ? 1 : 0, countLogLines("bad param(KEY_PROXY_PORT)", mark))
            << c.text;
        if (c.problem != nullptr) {
            EXPECT_EQ(
                1, countLogLines(
                       "bad param(KEY_PROXY_PORT): " + std::string(c.text) + " " + c.problem, mark))
                << c.text;
        }
    }
}

// The proxy URI carries user info, and the endpoint answers 400 invalid_grant. The refusal must
// surface as the fixed Shift JIS message with code 0, while the log keeps the error and the URI
// with its user info masked.
TEST_F(OAuthCodeExchangerTest, FailuresOfTheExchangeBecomeOneMessageForPeople) {
    settings("PROXY_URI=http://" + std::string(PROXY_USER) + ":" + PROXY_PASSWORD +
             "@127.0.0.1:" + std::to_string(endpoint_->proxyPort()) + "\nPROXY_USER=" + PROXY_USER +
             "\nPROXY_PASSWORD=" + PROXY_PASSWORD + "\n");
    endpoint_->reply(400, "Bad Request", R"({"error":"invalid_grant"})");
    try {
        OAuthCodeExchanger(4).exchangeCode("4/code");
        ADD_FAILURE() << "a refusal was accepted";
    } catch (const Qmsy::Exception& e) {
        // Comparing typeid rejects any type derived from Qmsy::Exception; only the base type
        // itself passes.
        EXPECT_EQ(typeid(Qmsy::Exception), typeid(e));
        EXPECT_EQ(sjis("Google サーバとの通信に失敗しました。"), e.message());
        EXPECT_EQ(0, e.code());
    }
    EXPECT_NE(std::string::npos, logText().find("exchange code error : invalid_grant(0)"));
    EXPECT_NE(std::string::npos, logText().find("proxyUri : http://********@127.0.0.1:"));

    // A missing registration is a failure of the exchange too; an unparsable proxy URI is not.
    writeSettings();
    EXPECT_THROW(OAuthCodeExchanger(4).exchangeCode("4/code"), Qmsy::Exception);
    settings("PROXY_URI=http://[broken\n");
    // An unparsable URI escapes as Poco's SyntaxException and is not wrapped in Qmsy::Exception.
    EXPECT_THROW(OAuthCodeExchanger(4).exchangeCode("4/code"), Poco::SyntaxException);
    expectNoSecretLogged({PROXY_PASSWORD, "secret-4", "4/code"});
}

// The endpoint runs without a proxy, default settings are written, and a users row with a calendar
// account is seeded for each test.
class ExchangeAuthorizationCodeTest : public QmsyTest::TokenEndpointTest {
  protected:
    void SetUp() override {
        TokenEndpointTest::SetUp();
        start();
        settings();
        usersId_ = addUsersRow(2, 20);
        user_ = QmsyTest::seedCalendarAccount(usersId_);
    }
    int32_t usersId_ = 0;
    std::shared_ptr<Qmsy::DB::User> user_;
};

// After the exchange, the auth row holds the endpoint's tokens. Calendar auth type 5 shows both in
// the store and in the shared user_ object, and the lock is released. The request body starts with
// the client id, the secret and the code, whose slash is percent-encoded as %2F.
TEST_F(ExchangeAuthorizationCodeTest, TheTokensOfTheCodeAreStoredUnderTheLock) {
    AuthInfoUpdater(user_).exchangeAuthorizationCode("4/code");
    const auto auth = userService().findAuth(usersId_);
    ASSERT_NE(0, auth->getId());
    EXPECT_EQ("ya29.endpoint-access", auth->getAccessToken());
    EXPECT_EQ("3600", auth->getExpiresIn());
    EXPECT_EQ("Bearer", auth->getTokenType());
    EXPECT_EQ("1//endpoint-refresh", auth->getRefreshToken());
    EXPECT_EQ(5, userService().findUser(usersId_)->getCalendarAuthType());
    EXPECT_EQ(5, user_->getCalendarAuthType());
    EXPECT_FALSE(userService().isLocked(usersId_, 0));
    ASSERT_EQ(1u, endpoint_->requests().size());
    EXPECT_EQ(0u, endpoint_->requests()[0].at("body").to_str().find(
                      "client_id=id-4&client_secret=secret-4&code=4%2Fcode&"));
    expectNoSecretLogged({"secret-4", "4/code", "ya29.endpoint-access", "endpoint-refresh"});
}

// An empty code is rejected before any request is sent. A lock held by someone else makes the
// update fail. Neither case creates an auth row, and the auth type stays 1.
TEST_F(ExchangeAuthorizationCodeTest, AnEmptyCodeOrABusyUserStoresNothing) {
    try {
        AuthInfoUpdater(user_).exchangeAuthorizationCode("");
        ADD_FAILURE() << "an empty code was exchanged";
    } catch (const Qmsy::Exception& e) {
        EXPECT_EQ(sjis("認可コードが必要です。"), e.message());
        EXPECT_EQ(0, e.code());
    }
    EXPECT_TRUE(endpoint_->requests().empty());

    {
        // The guard holds the console lock for this block, so the updater cannot take its own.
        const Qmsy::Service::UserLockGuard held(usersId_, Qmsy::Service::UserService::LOCK_CONSOLE);
        ASSERT_TRUE(held.isAcquired());
        try {
            AuthInfoUpdater(user_).exchangeAuthorizationCode("4/code");
            ADD_FAILURE() << "a busy user's tokens were stored";
        } catch (const Qmsy::Exception& e) {
            EXPECT_EQ(sjis("ユーザがロックされているため更新できません。"), e.message());
        }
        // The updater's failure must not release a lock it never took.
        EXPECT_TRUE(userService().isLocked(usersId_, 0));
    }
    EXPECT_EQ(0, userService().findAuth(usersId_)->getId());
    EXPECT_EQ(1, userService().findUser(usersId_)->getCalendarAuthType());

    // A refusal leaves the stored authorisation alone as well.
    endpoint_->reply(400, "Bad Request", R"({"error":"invalid_grant"})");
    EXPECT_THROW(AuthInfoUpdater(user_).exchangeAuthorizationCode("4/code"), Qmsy::Exception);
    EXPECT_EQ(0, userService().findAuth(usersId_)->getId());
}

}  // namespace
