/*
 * Tests OAuthExchange, which builds a relay link whose state carries the console's callback URL
 * enciphered, and which decrypts and stores the tokens that come back through the relay. Each test
 * writes settings, usually QmsyTest::relaySettings() plus extra lines. It sets CGI variables
 * through ScopedCgiEnv and calls createOAuthUrl, decryptToken or updateOAuthToken. The helpers
 * callbackOf and tokenOf turn a link back into its callback and a JSON text into a token, so the
 * tests check round trips without spelling out the cipher. Results are read back through
 * userService(), and logs are searched both for expected lines and for secrets that must be
 * absent.
 */
#include "console/oauth/OAuthExchange.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "runtime/Exception.h"
#include "store/Auth.h"
#include "store/User.h"
#include "store/UserService.h"
#include "tests/console/ConsoleFixture.h"
#include "tests/console/OAuthTestSupport.h"

namespace {

using Qmsy::OAuth::OAuthExchange;
using Qmsy::OAuth::OAuthToken;
using QmsyTest::RELAY_KEY;
using QmsyTest::RELAY_URL;

// Used as SCRIPT_NAME, and expected verbatim as the path of the callback.
constexpr char SCRIPT[] = "/cgi-bin/hvtm/zezoda.did";

// Each test gets a fresh users row with a calendar account. user_ is the object OAuthExchange
// updates, so changes to it can be checked as well as the stored row.
class OAuthExchangeTest : public QmsyTest::ConsoleTest {
  protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        usersId_ = addUsersRow(2, 20);
        user_ = QmsyTest::seedCalendarAccount(usersId_);
    }

    int32_t usersId_ = 0;
    std::shared_ptr<Qmsy::DB::User> user_;
};

// Each case adds settings to the relay's, sets HTTP_HOST and SCRIPT_NAME, and gives the expected
// callback, or "" when no link may be made. The scheme defaults to https, even when set empty, and
// CALLBACK_HOST overrides HTTP_HOST. Hosts are lowercased, with one trailing dot dropped, and
// ports lose their leading zeros and must lie in 1..65535. Bracketed hosts must be plain IPv6
// without a zone. Names whose last label is numeric must be valid dotted-quad IPv4. The script
// must be an absolute path without control bytes.
TEST_F(OAuthExchangeTest, TheLinkCarriesTheCallbackEnciphered) {
    struct Case {
        std::string label;
        std::string settings;  // beside the relay's
        std::map<std::string, std::string> env;
        std::string callback;
    };
    // Appended to the callback after "?" exactly as given.
    const std::string query = "page=cs&n=0123abcd";
    const std::vector<Case> cases = {
        {"https without a scheme",
         "",
         {{"HTTP_HOST", "console.test:8443"}, {"SCRIPT_NAME", SCRIPT}},
         "https://console.test:8443/cgi-bin/hvtm/zezoda.did?page=cs&n=0123abcd"},
        {"empty scheme",
         "CALLBACK_SCHEME=\n",
         {{"HTTP_HOST", "console.test"}, {"SCRIPT_NAME", SCRIPT}},
         "https://console.test/cgi-bin/hvtm/zezoda.did?page=cs&n=0123abcd"},
        {"http",
         "CALLBACK_SCHEME=http\n",
         {{"HTTP_HOST", "127.0.0.1:8080"}, {"SCRIPT_NAME", SCRIPT}},
         "http://127.0.0.1:8080/cgi-bin/hvtm/zezoda.did?page=cs&n=0123abcd"},
        {"an address with a port",
         "",
         {{"HTTP_HOST", "[::1]:8080"}, {"SCRIPT_NAME", "/z.did"}},
         "https://[::1]:8080/z.did?page=cs&n=0123abcd"},
        {"the configured host wins",
         "CALLBACK_HOST=public.example.test\n",
         {{"HTTP_HOST", "internal:8080"}, {"SCRIPT_NAME", SCRIPT}},
         "https://public.example.test/cgi-bin/hvtm/zezoda.did?page=cs&n=0123abcd"},
        // Hosts are written in lower case, a trailing dot naming the same host.
        {"a configured host in capitals with a trailing dot",
         "CALLBACK_HOST=Public.Example.TEST.\n",
         {{"HTTP_HOST", "internal:8080"}, {"SCRIPT_NAME", SCRIPT}},
         "https://public.example.test/cgi-bin/hvtm/zezoda.did?page=cs&n=0123abcd"},
        {"a host in capitals with a trailing dot and a port",
         "",
         {{"HTTP_HOST", "Console.TEST.:8443"}, {"SCRIPT_NAME", "/z.did"}},
         "https://console.test:8443/z.did?page=cs&n=0123abcd"},
        {"an address in capitals",
         "",
         {{"HTTP_HOST", "[FE80::A:1]"}, {"SCRIPT_NAME", "/z.did"}},
         "https://[fe80::a:1]/z.did?page=cs&n=0123abcd"},
        {"an IPv4 address within IPv6",
         "",
         {{"HTTP_HOST", "[::ffff:192.0.2.1]:65535"}, {"SCRIPT_NAME", "/z.did"}},
         "https://[::ffff:192.0.2.1]:65535/z.did?page=cs&n=0123abcd"},
        // A port is written without leading zeros, as a relay comparing origins writes it.
        {"a port with leading zeros",
         "",
         {{"HTTP_HOST", "console.test:00080"}, {"SCRIPT_NAME", "/z.did"}},
         "https://console.test:80/z.did?page=cs&n=0123abcd"},
        {"an address with a port of leading zeros",
         "",
         {{"HTTP_HOST", "[::1]:0443"}, {"SCRIPT_NAME", "/z.did"}},
         "https://[::1]:443/z.did?page=cs&n=0123abcd"},
        {"brackets without an address", "", {{"HTTP_HOST", "[abc]"}, {"SCRIPT_NAME", SCRIPT}}, ""},
        // A name whose last label is a number is an IPv4 address to a browser, or no host.
        {"dotted numbers beyond IPv4",
         "",
         {{"HTTP_HOST", "999.999.999.999"}, {"SCRIPT_NAME", SCRIPT}},
         ""},
        {"a hexadecimal address", "", {{"HTTP_HOST", "0x7f.1"}, {"SCRIPT_NAME", SCRIPT}}, ""},
        {"a short address", "", {{"HTTP_HOST", "127.1:8080"}, {"SCRIPT_NAME", SCRIPT}}, ""},
        {"an octet with a leading zero",
         "",
         {{"HTTP_HOST", "192.0.2.010"}, {"SCRIPT_NAME", SCRIPT}},
         ""},
        {"a name ending in a number",
         "",
         {{"HTTP_HOST", "console.8"}, {"SCRIPT_NAME", SCRIPT}},
         ""},
        {"a configured number",
         "CALLBACK_HOST=2130706433\n",
         {{"HTTP_HOST", "console.test"}, {"SCRIPT_NAME", SCRIPT}},
         ""},
        {"a number inside a name",
         "",
         {{"HTTP_HOST", "10.console.test"}, {"SCRIPT_NAME", "/z.did"}},
         "https://10.console.test/z.did?page=cs&n=0123abcd"},
        {"an IPv4 address with a trailing dot",
         "",
         {{"HTTP_HOST", "192.0.2.1.:8080"}, {"SCRIPT_NAME", "/z.did"}},
         "https://192.0.2.1:8080/z.did?page=cs&n=0123abcd"},
        {"brackets around IPv4", "", {{"HTTP_HOST", "[192.0.2.1]"}, {"SCRIPT_NAME", SCRIPT}}, ""},
        {"brackets of colons", "", {{"HTTP_HOST", "[:::]"}, {"SCRIPT_NAME", SCRIPT}}, ""},
        {"an address with a zone",
         "",
         {{"HTTP_HOST", "[fe80::1%eth0]"}, {"SCRIPT_NAME", SCRIPT}},
         ""},
        {"an unclosed bracket", "", {{"HTTP_HOST", "[::1"}, {"SCRIPT_NAME", SCRIPT}}, ""},
        {"bytes after the bracket", "", {{"HTTP_HOST", "[::1]x"}, {"SCRIPT_NAME", SCRIPT}}, ""},
        {"port 0", "", {{"HTTP_HOST", "console.test:0"}, {"SCRIPT_NAME", SCRIPT}}, ""},
        {"port 00000", "", {{"HTTP_HOST", "[::1]:00000"}, {"SCRIPT_NAME", SCRIPT}}, ""},
        {"port 65536", "", {{"HTTP_HOST", "console.test:65536"}, {"SCRIPT_NAME", SCRIPT}}, ""},
        {"an empty port", "", {{"HTTP_HOST", "console.test:"}, {"SCRIPT_NAME", SCRIPT}}, ""},
        {"two trailing dots", "", {{"HTTP_HOST", "console.test.."}, {"SCRIPT_NAME", SCRIPT}}, ""},
        {"a dot alone", "", {{"HTTP_HOST", "."}, {"SCRIPT_NAME", SCRIPT}}, ""},
        {"no host", "", {{"SCRIPT_NAME", SCRIPT}}, ""},
        {"a host with a path", "", {{"HTTP_HOST", "evil.test/x?"}, {"SCRIPT_NAME", SCRIPT}}, ""},
        {"a host with a blank", "", {{"HTTP_HOST", "a b"}, {"SCRIPT_NAME", SCRIPT}}, ""},
        {"a host with a line end", "", {{"HTTP_HOST", "a\r\nX-Y: z"}, {"SCRIPT_NAME", SCRIPT}}, ""},
        {"a bad configured host",
         "CALLBACK_HOST=x/y\n",
         {{"HTTP_HOST", "console.test"}, {"SCRIPT_NAME", SCRIPT}},
         ""},
        {"no script", "", {{"HTTP_HOST", "console.test"}}, ""},
        {"a relative script", "", {{"HTTP_HOST", "console.test"}, {"SCRIPT_NAME", "z.did"}}, ""},
        {"a control byte in the script",
         "",
         {{"HTTP_HOST", "console.test"}, {"SCRIPT_NAME", "/z\x01.did"}},
         ""},
    };
    for (const Case& c : cases) {
        writeSettings(QmsyTest::relaySettings() + c.settings);
        const QmsyTest::ScopedCgiEnv env(c.env);
        const std::size_t mark = logMark();
        const std::string url = OAuthExchange(user_).createOAuthUrl(query);
        // An empty expectation means the link is refused: the result is "" and one log line
        // explains it.
        if (c.callback.empty()) {
            EXPECT_EQ("", url) << c.label;
            EXPECT_EQ(1, countLogLines("callback url cannot be made", mark)) << c.label;
            continue;
        }
        // Every link starts with the relay URL, the /oauth/onpre path and a state parameter.
        EXPECT_EQ(0u, url.find(std::string(RELAY_URL) + "/oauth/onpre?state=")) << c.label << url;
        EXPECT_EQ(c.callback, QmsyTest::callbackOf(url)) << c.label;
        const std::string state = url.substr(url.find("state=") + 6);
        // The state holds no raw +, /, = or line ends, so a query reader receives it unchanged.
        EXPECT_EQ(std::string::npos, state.find_first_of("+/=\r\n")) << url;
    }
}

// The callback is made longer than 55 bytes to check that its enciphered state stays one line: the
// link contains no percent-encoded CR or LF.
TEST_F(OAuthExchangeTest, ALongCallbackStaysOneLineOfBase64) {
    writeSettings(QmsyTest::relaySettings());
    const QmsyTest::ScopedCgiEnv env(
        {{"HTTP_HOST", "a-rather-long-host-name.console.example.test:8443"},
         {"SCRIPT_NAME", SCRIPT}});
    const std::string url = OAuthExchange(user_).createOAuthUrl("page=acs&uid=12&n=ffee");
    const std::string callback = QmsyTest::callbackOf(url);
    ASSERT_GT(callback.size(), 55u);
    EXPECT_EQ("https://a-rather-long-host-name.console.example.test:8443" + std::string(SCRIPT) +
                  "?page=acs&uid=12&n=ffee",
              callback);
    EXPECT_EQ(std::string::npos, url.find("%0A"));
    EXPECT_EQ(std::string::npos, url.find("%0D"));
}

// Each case lacks or spoils a relay setting. The key must be exactly 16 bytes, since 15 and 17
// both fail. The URL must be http or https with a host, and have no trailing slash or query. Any
// such case yields no link and a log line that never shows the key.
TEST_F(OAuthExchangeTest, WithoutUsableRelaySettingsThereIsNoLink) {
    const std::string key = std::string("OAUTH_RELAY_KEY=") + RELAY_KEY + "\n";
    const std::string url = std::string("OAUTH_RELAY_URL=") + RELAY_URL + "\n";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"no settings", ""},
        {"no key", url},
        {"no URL", key},
        {"a key of 15 bytes", url + "OAUTH_RELAY_KEY=0123456789abcde\n"},
        {"a key of 17 bytes", url + "OAUTH_RELAY_KEY=0123456789abcdefg\n"},
        {"a trailing slash", "OAUTH_RELAY_URL=http://relay.test/\n" + key},
        {"another scheme", "OAUTH_RELAY_URL=ftp://relay.test\n" + key},
        {"no host", "OAUTH_RELAY_URL=https://\n" + key},
        {"a query", "OAUTH_RELAY_URL=https://relay.test?a=b\n" + key},
    };
    const QmsyTest::ScopedCgiEnv env({{"HTTP_HOST", "console.test"}, {"SCRIPT_NAME", SCRIPT}});
    for (const auto& [label, text] : cases) {
        writeSettings(text);
        const std::size_t mark = logMark();
        EXPECT_EQ("", OAuthExchange(user_).createOAuthUrl("page=cs")) << label;
        const std::string log = logSince(mark);
        EXPECT_NE(std::string::npos, log.find("OAuth relay is not configured")) << label;
        EXPECT_EQ(std::string::npos, log.find(RELAY_KEY)) << label;
        // Decryption fails too, even for a token built with the fixture's key.
        OAuthToken token;
        EXPECT_FALSE(
            OAuthExchange(user_).decryptToken(QmsyTest::tokenOf(QmsyTest::tokenJson()), token))
            << label;
    }
}

// Only A-Z, a-z, 0-9 and . _ - ~ pass through, and every other byte becomes % with two uppercase
// hex digits, so 0xE3 gives %E3. A NUL ends the text: "ab\0cd" gives "ab".
TEST_F(OAuthExchangeTest, PercentEncodingKeepsOnlyTheUnreservedCharacters) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"AZaz09._-~", "AZaz09._-~"},
        {"+/=", "%2B%2F%3D"},
        {"\n", "%0A"},
        {"\xE3", "%E3"},
        {" &?%", "%20%26%3F%25"},
        {std::string("ab\0cd", 5), "ab"},
        {"", ""},
    };
    for (const auto& [text, encoded] : cases) {
        EXPECT_EQ(encoded, OAuthExchange::percentEncode(text)) << text;
    }
}

// A good token creates an auth row for the user, with expires_in stored as decimal text.
// GOOGLE_OAUTH then shows both in the store and on user_.
TEST_F(OAuthExchangeTest, AGoodTokenIsStored) {
    writeSettings(QmsyTest::relaySettings());
    ASSERT_TRUE(OAuthExchange(user_).updateOAuthToken(QmsyTest::tokenOf(QmsyTest::tokenJson(7))));
    const auto auth = userService().findAuth(usersId_);
    EXPECT_NE(0, auth->getId());
    EXPECT_EQ(usersId_, auth->getUsersId());
    EXPECT_EQ("ya29.access-7", auth->getAccessToken());
    EXPECT_EQ("3600", auth->getExpiresIn());
    EXPECT_EQ("Bearer", auth->getTokenType());
    EXPECT_EQ("1//refresh-7", auth->getRefreshToken());
    EXPECT_EQ(Qmsy::DB::User::AUTH_TYPE_GOOGLE_OAUTH,
              userService().findUser(usersId_)->getCalendarAuthType());
    EXPECT_EQ(Qmsy::DB::User::AUTH_TYPE_GOOGLE_OAUTH, user_->getCalendarAuthType()) << "shared row";

    OAuthToken token;
    ASSERT_TRUE(OAuthExchange(user_).decryptToken(
        QmsyTest::tokenOf(R"({"access_token":"a","expires_in":3599,"token_type":"t",)"
                          R"("refresh_token":"r","scope":"ignored"})"),
        token));
    // Members beyond the four known ones, such as scope, are ignored, and 3599 is kept as the text
    // "3599".
    EXPECT_EQ("3599", token.getExpiresIn());
    // The ends of the lifetime's range, and tokens of any visible ASCII.
    for (const auto& [expiresIn, text] : std::vector<std::pair<const char*, const char*>>{
             {"1", "1"}, {"31536000", "31536000"}, {"1e3", "1000"}}) {
        ASSERT_TRUE(OAuthExchange(user_).decryptToken(
            QmsyTest::tokenOf(std::string(R"({"access_token":"!~<&>\"","expires_in":)") +
                              expiresIn + R"(,"token_type":"t","refresh_token":"1//r"})"),
            token))
            << expiresIn;
        EXPECT_EQ(text, token.getExpiresIn());
        EXPECT_EQ("!~<&>\"", token.getAccessToken());
    }
}

// Every input here must make updateOAuthToken return false, with no auth row and the auth type
// left BASIC.
TEST_F(OAuthExchangeTest, AnUnusableTokenStoresNothing) {
    writeSettings(QmsyTest::relaySettings());
    // A token whose Base64 holds "+", as a reader that takes "+" for a blank receives it.
    std::string plus;
    // Tries tokenJson(1), tokenJson(2) and so on until one token's Base64 holds "+", then turns
    // each "+" into a blank. The result must be rejected, not repaired.
    for (int n = 1; plus.empty(); ++n) {
        const std::string token = QmsyTest::tokenOf(QmsyTest::tokenJson(n));
        if (token.find('+') != std::string::npos) {
            plus = token;
            std::replace(plus.begin(), plus.end(), '+', ' ');
        }
    }
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"refusal", QmsyTest::tokenOf(R"({"error":"access_denied"})")},
        {"no JSON", QmsyTest::tokenOf("\x01\x02garbage")},
        {"not Base64 at all", "%%%"},
        {"another key", QmsyTest::tokenOf(QmsyTest::tokenJson(), "another-key-0123")},
        {"root not an object", QmsyTest::tokenOf("[1,2]")},
        {"no refresh token",
         QmsyTest::tokenOf(R"({"access_token":"a","expires_in":3600,"token_type":"Bearer"})")},
        {"expires_in as text",
         QmsyTest::tokenOf(R"({"access_token":"a","expires_in":"3600","token_type":"Bearer",)"
                           R"("refresh_token":"r"})")},
        {"a number beyond range",
         QmsyTest::tokenOf(R"({"access_token":"a","expires_in":1e999,"token_type":"Bearer",)"
                           R"("refresh_token":"r"})")},
        {"a blank for each plus", plus},
        {"text after the object", QmsyTest::tokenOf(QmsyTest::tokenJson() + "x")},
        {"empty", ""},
    };
    // Lifetimes that are not whole seconds from 1 to one year, and tokens or types that are
    // empty or hold other bytes than visible ASCII.
    std::vector<std::pair<std::string, std::string>> outOfRange;
    // Each member list becomes its own case, labelled with its text. Rejected are: negative, zero,
    // -0, fractional, underflowing and huge lifetimes, and strings that are empty or hold a blank,
    // a line end, a non-ASCII character or NUL.
    for (
        const std::string& members :
        {std::string(
             R"("access_token":"a","expires_in":-5,"token_type":"Bearer","refresh_token":"r")"),
         std::string(
             R"("access_token":"a","expires_in":1e308,"token_type":"Bearer","refresh_token":"r")"),
         std::string(
             R"("access_token":"a","expires_in":31536000.5,"token_type":"Bearer","refresh_token":"r")"),
         std::string(
             R"("access_token":"a b","expires_in":3600,"token_type":"Bearer","refresh_token":"r")"),
         std::string(
             R"("access_token":"a","expires_in":3600,"token_type":"Bearer\n","refresh_token":"r")"),
         std::string(
             R"("access_token":"a","expires_in":3600,"token_type":"\u00e9","refresh_token":"r")"),
         std::string(
             R"("access_token":"a","expires_in":3600,"token_type":"Bearer","refresh_token":"r\u0000")"),
         std::string(
             R"("access_token":"a","expires_in":3600.5,"token_type":"Bearer","refresh_token":"r")"),
         std::string(
             R"("access_token":"a","expires_in":-0,"token_type":"Bearer","refresh_token":"r")"),
         std::string(
             R"("access_token":"a","expires_in":1e-300,"token_type":"Bearer","refresh_token":"r")"),
         std::string(
             R"("access_token":"a","expires_in":1e-400,"token_type":"Bearer","refresh_token":"r")"),
         std::string(
             R"("access_token":"a","expires_in":0,"token_type":"Bearer","refresh_token":"r")"),
         std::string(
             R"("access_token":"","expires_in":3600,"token_type":"Bearer","refresh_token":"r")"),
         std::string(R"("access_token":"a","expires_in":3600,"token_type":"","refresh_token":"r")"),
         std::string(
             R"("access_token":"a","expires_in":3600,"token_type":"Bearer","refresh_token":"")")}) {
        outOfRange.emplace_back(members, QmsyTest::tokenOf("{" + members + "}"));
    }
    // Both lists run through the same checks.
    std::vector<std::pair<std::string, std::string>> all(cases.begin(), cases.end());
    all.insert(all.end(), outOfRange.begin(), outOfRange.end());
    for (const auto& [label, token] : all) {
        EXPECT_FALSE(OAuthExchange(user_).updateOAuthToken(token)) << label;
        EXPECT_EQ(0, userService().findAuth(usersId_)->getId()) << label;
        EXPECT_EQ(Qmsy::DB::User::AUTH_TYPE_BASIC,
                  userService().findUser(usersId_)->getCalendarAuthType())
            << label;
    }
    // The log names the decrypt error and a JSON syntax error without quoting the token's text
    // ("near: " is followed directly by the line end), as well as the non-object root.
    const std::string log = logText();
    EXPECT_NE(std::string::npos, log.find("decrypt token error : OAuth Exception"));
    EXPECT_NE(std::string::npos, log.find("syntax error at line 1 near: \n")) << "no quoted text";
    EXPECT_NE(std::string::npos, log.find("root is not object."));
    OAuthToken token;
    // decryptToken itself throws OAuthException on a refusal, whereas updateOAuthToken returns
    // false.
    EXPECT_THROW(OAuthExchange(user_).decryptToken(cases[0].second, token), Qmsy::OAuthException);
}

// A directory B under the user's lock path marks the user as held. The update then throws the
// locked message, stores nothing and leaves that directory in place.
TEST_F(OAuthExchangeTest, ABusyUserStoresNothingAndKeepsTheLock) {
    writeSettings(QmsyTest::relaySettings());
    const std::string lock = Qmsy::Service::UserService::getLockPath(usersId_);
    std::filesystem::create_directories(lock + "/B");
    try {
        OAuthExchange(user_).updateOAuthToken(QmsyTest::tokenOf(QmsyTest::tokenJson()));
        FAIL() << "no exception";
    } catch (const Qmsy::Exception& e) {
        EXPECT_EQ(QmsyTest::sjis("ユーザがロックされているため更新できません。"), e.message());
    }
    EXPECT_EQ(0, userService().findAuth(usersId_)->getId());
    EXPECT_EQ(Qmsy::DB::User::AUTH_TYPE_BASIC,
              userService().findUser(usersId_)->getCalendarAuthType());
    EXPECT_TRUE(std::filesystem::is_directory(lock + "/B"));
}

// One link, one stored token and one refused token are made, and the log must name the update but
// none of the tokens, their JSON or members, the relay key, the refusal's reason or the nonce.
TEST_F(OAuthExchangeTest, NoSecretReachesATraceLevelLog) {
    writeSettings(QmsyTest::relaySettings() + "CALLBACK_SCHEME=http\n");
    const QmsyTest::ScopedCgiEnv env({{"HTTP_HOST", "console.test"}, {"SCRIPT_NAME", SCRIPT}});
    const std::string good = QmsyTest::tokenOf(QmsyTest::tokenJson(3));
    const std::string refused = QmsyTest::tokenOf(R"({"error":"secret-reason"})");
    OAuthExchange(user_).createOAuthUrl("page=cs&n=nonce-value-0123");
    ASSERT_TRUE(OAuthExchange(user_).updateOAuthToken(good));
    EXPECT_FALSE(OAuthExchange(user_).updateOAuthToken(refused));
    const std::string log = logText();
    ASSERT_NE(std::string::npos, log.find("update authentication information."));
    for (const std::string& secret :
         {good, refused, QmsyTest::tokenJson(3), std::string("ya29.access-3"),
          std::string("1//refresh-3"), std::string(RELAY_KEY), std::string("secret-reason"),
          std::string("nonce-value-0123")}) {
        EXPECT_EQ(std::string::npos, log.find(secret)) << secret;
    }
    // In the logged callback the value of n is masked, while page stays readable.
    EXPECT_NE(std::string::npos, log.find("callback url: http://console.test" +
                                          std::string(SCRIPT) + "?page=cs&n=********"));
}

}  // namespace
