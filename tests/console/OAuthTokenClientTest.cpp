/*
 * Checks the console's token exchange from settings to the wire. OAuthClientConfig picks client
 * credentials per app type, and buildAuthorizationUrl assembles the consent link. The request
 * classes form-encode their bodies, TokenJson and the response classes turn a body into an
 * OAuthToken or an OAuthException, and OAuthTokenClient posts to a local TokenEndpoint over TLS.
 * Fixtures take settings() and writeSettings from TokenEndpointTest, and the client tests also
 * require through expectNoSecretLogged that no credential, code or token text reaches the log.
 */
#include "console/oauth/OAuthTokenClient.h"

#include <gtest/gtest.h>

#include <Poco/Net/SSLException.h>
#include <Poco/URI.h>

#include "console/oauth/ExchangeCodeRequest.h"
#include "console/oauth/ExchangeCodeResponse.h"
#include "console/oauth/ExchangeRefreshTokenRequest.h"
#include "console/oauth/ExchangeRefreshTokenResponse.h"
#include "console/oauth/OAuthClientConfig.h"
#include "console/oauth/TokenJson.h"
#include "runtime/Exception.h"
#include "tests/console/TokenEndpoint.h"

namespace {

using Qmsy::OAuth::OAuthClientConfig;
using Qmsy::OAuth::OAuthToken;
using Qmsy::OAuth::OAuthTokenClient;
using Qmsy::OAuth::Net::ExchangeCodeRequest;
using Qmsy::OAuth::Net::ExchangeCodeResponse;
using Qmsy::OAuth::Net::ExchangeRefreshTokenRequest;
using Qmsy::OAuth::Net::ExchangeRefreshTokenResponse;

// All four members a code exchange requires. It is the accepted body, the base of the
// trailing-text refusals, and the body of the 401 reply, where the status must win over a valid
// body.
constexpr char FULL_TOKEN[] =
    R"({"access_token":"ya29.access","expires_in":3600,"token_type":"Bearer",)"
    R"("refresh_token":"1//refresh"})";

// Uses TokenEndpointTest's settings without starting the endpoint, since configuration and URL
// building make no request.
class OAuthClientConfigTest : public QmsyTest::TokenEndpointTest {};

TEST_F(OAuthClientConfigTest, EachAppTypeTakesItsRegistrationAndEveryOtherTheFallback) {
    settings();
    // App types 1, 3, 4, 50, 51, 100 and 101 each read their own pair, e.g. 50 gives "id-50" and
    // "secret-50". Types 2, 5, 0, -1 and 102 all read the fallback pair, "id-fallback".
    const struct {
        int32_t appType;
        const char* registration;
    } cases[] = {{1, "1"},        {3, "3"},        {4, "4"},         {50, "50"},
                 {51, "51"},      {100, "100"},    {101, "101"},     {2, "fallback"},
                 {5, "fallback"}, {0, "fallback"}, {-1, "fallback"}, {102, "fallback"}};
    for (const auto& c : cases) {
        const OAuthClientConfig config(c.appType);
        EXPECT_EQ(std::string("id-") + c.registration, config.getClientId()) << c.appType;
        EXPECT_EQ(std::string("secret-") + c.registration, config.getClientSecret()) << c.appType;
    }
}

TEST_F(OAuthClientConfigTest, AMissingOrMalformedSettingIsNamedInTheException) {
    // Each case supplies one more valid setting than the one before, so the exception must name
    // the next one checked: host, then scope, then client id 4, then secret 4. A host with a path
    // and query counts as malformed, while "host:port" passes.
    const struct {
        const char* settings;
        const char* key;
    } cases[] = {
        {"", "GOOGLE_OAUTH_HOST"},
        {"GOOGLE_OAUTH_HOST=oauth.test/path?x=\n", "GOOGLE_OAUTH_HOST"},
        {"GOOGLE_OAUTH_HOST=oauth.test:8443\n", "GOOGLE_OAUTH_SCOPE"},
        {"GOOGLE_OAUTH_HOST=oauth.test\nGOOGLE_OAUTH_SCOPE=s\n", "GOOGLE_OAUTH_CLIENT_ID_4"},
        {"GOOGLE_OAUTH_HOST=oauth.test\nGOOGLE_OAUTH_SCOPE=s\nGOOGLE_OAUTH_CLIENT_ID_4=i\n",
         "GOOGLE_OAUTH_CLIENT_SECRET_4"},
    };
    for (const auto& c : cases) {
        writeSettings(c.settings);
        try {
            // The URL needs host, scope and client id. The secret is only reached through
            // getClientSecret, which is why both calls are made.
            Qmsy::OAuth::buildAuthorizationUrl();
            OAuthClientConfig(4).getClientSecret();
            ADD_FAILURE() << "no exception for " << c.key;
        } catch (const Qmsy::QmsyException& e) {
            EXPECT_NE(std::string::npos, e.message().find(std::string(c.key) + " is"))
                << e.message();
            EXPECT_EQ(0, e.code());
        }
    }
}

// The defaults leave ":" and "/" unencoded in the scope and the redirect URI, and the four
// parameters come in the fixed order scope, redirect_uri, response_type, client_id.
TEST_F(OAuthClientConfigTest, TheAuthorizationUrlCarriesItsFourParametersInOrder) {
    settings("GOOGLE_OAUTH_HOST=accounts.example.test\n");
    EXPECT_EQ(
        "https://accounts.example.test/o/oauth2/auth"
        "?scope=https://www.googleapis.com/auth/calendar"
        "&redirect_uri=urn:ietf:wg:oauth:2.0:oob&response_type=code&client_id=id-4",
        Qmsy::OAuth::buildAuthorizationUrl());

    // Values that would end their parameter or add one are encoded and read back whole.
    writeSettings(
        "GOOGLE_OAUTH_HOST=accounts.example.test:8443\n"
        "GOOGLE_OAUTH_SCOPE=https://x.test/a b&response_type=token#f\n"
        "GOOGLE_OAUTH_CLIENT_ID_4=id+4&scope=more%\n");
    // Parsing the URL back shows that the port survives and that the "#" in the scope was encoded,
    // since no fragment appears.
    const Poco::URI url(Qmsy::OAuth::buildAuthorizationUrl());
    EXPECT_EQ("accounts.example.test", url.getHost());
    EXPECT_EQ(8443, url.getPort());
    EXPECT_EQ("", url.getFragment());
    const Poco::URI::QueryParameters expected = {
        {"scope", "https://x.test/a b&response_type=token#f"},
        {"redirect_uri", "urn:ietf:wg:oauth:2.0:oob"},
        {"response_type", "code"},
        {"client_id", "id+4&scope=more%"}};
    // QueryParameters compares as an ordered list, so this also proves that no injected
    // "response_type=token" or "scope=more%" became an extra parameter.
    EXPECT_EQ(expected, url.getQueryParameters());
    // No raw "+" may appear: the space and the "+" are both percent-encoded, so no decoder can
    // read a "+" as a space.
    EXPECT_EQ(std::string::npos, url.getRawQuery().find('+'));
}

// Both bodies keep a fixed pair order and percent-encode every reserved byte. For example "4/a
// b&grant_type=x=y" becomes "4%2Fa%20b%26grant_type%3Dx%3Dy", with a space as %20 and not "+". The
// refresh body has no redirect_uri, and the unreserved "~.-_" pass as they are.
TEST(TokenRequestTest, BodiesHoldTheirPairsInOrderFormEncodedWithTheirLength) {
    ExchangeCodeRequest code("id-4", "sec/ret+4");
    EXPECT_EQ("POST", code.getMethod());
    EXPECT_EQ("/o/oauth2/token", code.getURI());
    EXPECT_EQ("HTTP/1.1", code.getVersion());
    EXPECT_EQ("application/x-www-form-urlencoded", code.getContentType());
    const std::string codeBody = code.createBody("4/a b&grant_type=x=y");
    EXPECT_EQ(
        "client_id=id-4&client_secret=sec%2Fret%2B4&code=4%2Fa%20b%26grant_type%3Dx%3Dy"
        "&grant_type=authorization_code&redirect_uri=urn%3Aietf%3Awg%3Aoauth%3A2.0%3Aoob",
        codeBody);
    // The length is read after createBody, so building the body is what sets it.
    EXPECT_EQ(static_cast<std::streamsize>(codeBody.size()), code.getContentLength());

    ExchangeRefreshTokenRequest refresh("id-4", "secret");
    const std::string refreshBody = refresh.createBody("1//r~t.k-n_");
    EXPECT_EQ(
        "client_id=id-4&client_secret=secret&refresh_token=1%2F%2Fr~t.k-n_"
        "&grant_type=refresh_token",
        refreshBody);
    EXPECT_EQ(static_cast<std::streamsize>(refreshBody.size()), refresh.getContentLength());
    EXPECT_EQ("/o/oauth2/token", refresh.getURI());
}

// The members of a token JSON as both peers' readers take them: tokens and type not empty, the
// lifetime whole seconds, kept as decimal digits.
TEST(TokenJsonTest, TokensAreNotEmptyAndLifetimesAreWholeSeconds) {
    // Accepted lifetimes are JSON numbers with a whole value from 1 to 31536000. "1e3" is stored
    // as "1000" and "3600.0" as "3600". Fractions, zero and "-0", underflowing exponents,
    // negatives, 31536001, a string and null are refused. A missing or empty refresh token passes
    // only when withRefreshToken is false.
    const struct {
        const char* expiresIn;  // the member's JSON text
        const char* accessToken;
        const char* tokenType;
        const char* refreshToken;  // nullptr: no member
        bool withRefreshToken;
        const char* problem;  // "" when read
        const char* stored;   // the expires-in text read
    } cases[] = {
        {"3600", "a", "Bearer", "r", true, "", "3600"},
        {"1", "a", "Bearer", "r", true, "", "1"},
        {"31536000", "a", "Bearer", "r", true, "", "31536000"},
        {"1e3", "a", "Bearer", "r", true, "", "1000"},
        {"3600.0", "a", "Bearer", "r", true, "", "3600"},
        {"3600", "a", "Bearer", nullptr, false, "", "3600"},
        {"3600", "a", "Bearer", "", false, "", "3600"},
        {"3600.5", "a", "Bearer", "r", true, "expires_in", ""},
        {"-0", "a", "Bearer", "r", true, "expires_in", ""},
        {"1e-300", "a", "Bearer", "r", true, "expires_in", ""},
        {"0", "a", "Bearer", "r", true, "expires_in", ""},
        {"1e-400", "a", "Bearer", "r", true, "expires_in", ""},
        {"-5", "a", "Bearer", "r", true, "expires_in", ""},
        {"31536000.5", "a", "Bearer", "r", true, "expires_in", ""},
        {"31536001", "a", "Bearer", "r", true, "expires_in", ""},
        {"\"3600\"", "a", "Bearer", "r", true, "expires_in", ""},
        {"null", "a", "Bearer", "r", true, "expires_in", ""},
        {"3600", "", "Bearer", "r", true, "access_token", ""},
        {"3600", "a", "", "r", true, "token_type", ""},
        {"3600", "a", "Bearer", "", true, "refresh_token", ""},
        {"3600", "a", "Bearer", nullptr, true, "refresh_token", ""},
    };
    for (const auto& c : cases) {
        // The lifetime text is pasted in raw, so it can be any JSON value and not only a number.
        std::string text = std::string(R"({"access_token":")") + c.accessToken +
                           R"(","expires_in":)" + c.expiresIn + R"(,"token_type":")" + c.tokenType +
                           "\"";
        if (c.refreshToken != nullptr) {
            text += std::string(R"(,"refresh_token":")") + c.refreshToken + "\"";
        }
        text += "}";
        Qmsy::OAuth::TokenJson json;
        // Every case parses as JSON, so each refusal below comes from read and not from syntax.
        ASSERT_TRUE(json.parse(text)) << text;
        ASSERT_TRUE(json.isObject());
        OAuthToken token;
        std::string problem;
        // read returns true exactly when it leaves no problem, and the problem names the one
        // member at fault.
        EXPECT_EQ(std::string(c.problem).empty(), json.read(token, c.withRefreshToken, problem))
            << text;
        EXPECT_EQ(c.problem, problem) << text;
        if (problem.empty()) {
            EXPECT_EQ(c.stored, token.getExpiresIn()) << text;
        }
    }
}

// setBody parses at once: it either fills the token or throws OAuthException with code 0.
TEST(TokenResponseTest, BodiesAreReadIntoTheTokenOrRefused) {
    ExchangeCodeResponse code;
    code.setBody(FULL_TOKEN);
    EXPECT_EQ(FULL_TOKEN, code.getBody());
    EXPECT_EQ("ya29.access", code.getToken().getAccessToken());
    EXPECT_EQ("3600", code.getToken().getExpiresIn());
    EXPECT_EQ("Bearer", code.getToken().getTokenType());
    EXPECT_EQ("1//refresh", code.getToken().getRefreshToken());

    ExchangeRefreshTokenResponse refresh;
    // A refresh reply may omit refresh_token; the token then holds an empty one.
    refresh.setBody(R"({"access_token":"ya29.new","expires_in":3599,"token_type":"Bearer"})");
    EXPECT_EQ("ya29.new", refresh.getToken().getAccessToken());
    EXPECT_EQ("3599", refresh.getToken().getExpiresIn());
    EXPECT_EQ("", refresh.getToken().getRefreshToken());

    // Blanks may follow the object; anything else may not (below).
    ExchangeCodeResponse blanks;
    // Spaces and CR LF after the object are accepted, while any other trailing text is a syntax
    // error.
    blanks.setBody(std::string(FULL_TOKEN) + " \r\n");
    EXPECT_EQ("1//refresh", blanks.getToken().getRefreshToken());

    const struct {
        std::string body;
        const char* message;
    } refusals[] = {
        {R"({"error":"invalid_grant","access_token":"a","expires_in":1,"token_type":"B",)"
         R"("refresh_token":"r"})",
         "invalid_grant"},
        {"<html>refresh_token=1//secret</html>", "syntax error at line 1 near: "},
        {"", "syntax error at line 1 near: "},
        {std::string(FULL_TOKEN) + " x", "syntax error at line 1 near: "},
        {std::string(FULL_TOKEN) + "\n\n{}", "syntax error at line 3 near: "},
        {R"(["access_token"])", "root is not object."},
        {R"({"access_token":"a","expires_in":"3600","token_type":"B","refresh_token":"r"})",
         "token json lacks a usable member: expires_in"},
        {R"({"access_token":"a","expires_in":3600,"token_type":"B"})",
         "token json lacks a usable member: refresh_token"},
        {R"({"access_token":"a","expires_in":3599.5,"token_type":"B","refresh_token":"r"})",
         "token json lacks a usable member: expires_in"},
        {R"({"access_token":"","expires_in":3600,"token_type":"B","refresh_token":"r"})",
         "token json lacks a usable member: access_token"},
    };
    for (const auto& c : refusals) {
        ExchangeCodeResponse response;
        try {
            response.setBody(c.body);
            ADD_FAILURE() << "accepted " << c.body;
        } catch (const Qmsy::OAuthException& e) {
            EXPECT_EQ(c.message, e.message()) << c.body;
            EXPECT_EQ(0, e.code());
        }
        // The body is kept even when it is refused, so it is stored before the parse throws.
        EXPECT_EQ(c.body, response.getBody());
    }
}

class OAuthTokenClientTest : public QmsyTest::TokenEndpointTest {
  protected:
    // The endpoint is started before settings() writes its settings, as the settings hold the
    // address of the running endpoint.
    void SetUp() override {
        TokenEndpointTest::SetUp();
        start();
        settings();
    }
};

TEST_F(OAuthTokenClientTest, ACodeIsExchangedForTheFourTextsInOnePost) {
    const OAuthClientConfig config(4);
    OAuthTokenClient client(config);
    // The whole code, "+&x=1" included, is encoded as one value, as the expected body shows, so it
    // cannot add pairs.
    const OAuthToken token = client.exchangeCode("4/code+&x=1");
    EXPECT_EQ("ya29.endpoint-access", token.getAccessToken());
    EXPECT_EQ("3600", token.getExpiresIn());
    EXPECT_EQ("Bearer", token.getTokenType());
    EXPECT_EQ("1//endpoint-refresh", token.getRefreshToken());

    const auto requests = endpoint_->requests();
    ASSERT_EQ(1u, requests.size());
    const auto& request = requests[0];
    EXPECT_EQ("POST", request.at("method").to_str());
    EXPECT_EQ("/o/oauth2/token", request.at("path").to_str());
    EXPECT_EQ("localhost:" + std::to_string(endpoint_->port()), request.at("host").to_str());
    EXPECT_EQ("application/x-www-form-urlencoded", request.at("contentType").to_str());
    const std::string body = request.at("body").to_str();
    EXPECT_EQ(
        "client_id=id-4&client_secret=secret-4&code=4%2Fcode%2B%26x%3D1"
        "&grant_type=authorization_code&redirect_uri=urn%3Aietf%3Awg%3Aoauth%3A2.0%3Aoob",
        body);
    EXPECT_EQ(std::to_string(body.size()), request.at("contentLength").to_str());
    // The code must be absent both raw and percent-encoded, together with the secret and both
    // tokens received.
    expectNoSecretLogged(
        {"secret-4", "4/code", "4%2Fcode", "ya29.endpoint-access", "endpoint-refresh"});
}

// App type 2 falls back to the fallback registration, and a refresh reply without refresh_token
// leaves that text empty.
TEST_F(OAuthTokenClientTest, ARefreshTokenIsExchangedForANewAccessToken) {
    endpoint_->reply(200, "OK",
                     R"({"access_token":"ya29.fresh","expires_in":3600,)"
                     R"("token_type":"Bearer"})");
    const OAuthClientConfig config(2);
    OAuthTokenClient client(config);
    const OAuthToken token = client.exchangeRefreshToken("1//kept");
    EXPECT_EQ("ya29.fresh", token.getAccessToken());
    EXPECT_EQ("", token.getRefreshToken());
    const auto requests = endpoint_->requests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ(
        "client_id=id-fallback&client_secret=secret-fallback&refresh_token=1%2F%2Fkept"
        "&grant_type=refresh_token",
        requests[0].at("body").to_str());
    expectNoSecretLogged({"secret-fallback", "1//kept", "ya29.fresh"});
}

TEST_F(OAuthTokenClientTest, RefusalsAndOtherStatusesBecomeOAuthExceptions) {
    // Statuses 400, 200 and 503 are all judged by their bodies, giving an error value or a syntax
    // error with code 0. 401 gives its reason phrase with the status as the code, even though its
    // body is a full token.
    const struct {
        int32_t status;
        const char* reason;
        const char* body;
        const char* contentType;
        const char* message;
        int32_t code;
    } cases[] = {
        {400, "Bad Request", R"({"error":"invalid_grant"})", "application/json", "invalid_grant",
         0},
        {200, "OK", "<html>not json</html>", "text/html", "syntax error at line 1 near: ", 0},
        {503, "Service Unavailable", "", "text/plain", "syntax error at line 1 near: ", 0},
        {401, "Unauthorized", FULL_TOKEN, "application/json", "Unauthorized", 401},
    };
    const OAuthClientConfig config(4);
    for (const auto& c : cases) {
        endpoint_->reply(c.status, c.reason, c.body, c.contentType);
        // A client is built for each case after its reply is set, and each exchange posts once;
        // the request count below relies on that.
        OAuthTokenClient client(config);
        try {
            client.exchangeCode("4/code");
            ADD_FAILURE() << "no exception for " << c.status << " " << c.body;
        } catch (const Qmsy::OAuthException& e) {
            EXPECT_EQ(c.message, e.message()) << c.status << " " << c.body;
            EXPECT_EQ(c.code, e.code()) << c.status << " " << c.body;
        }
    }
    EXPECT_EQ(std::size(cases), endpoint_->requests().size());
    // The 401 is logged both as a status line and as the reason with its number.
    EXPECT_NE(std::string::npos, logText().find("status : 401"));
    EXPECT_NE(std::string::npos, logText().find("Unauthorized(401)"));
    expectNoSecretLogged({"secret-4", "4/code", "ya29.access", "1//refresh"});
}

// A failed TLS verification surfaces as Poco's SSLException, not as an OAuthException, and no
// request reaches the endpoint.
TEST_F(OAuthTokenClientTest, APeerThatCannotBeVerifiedIsRefusedBeforeAnyRequest) {
    const OAuthClientConfig config(4);
    {
        // The certificate is sound but from an authority the process does not trust.
        const QmsyTest::TrustedAuthority other(endpoint_->otherCaFile(), endpoint_->emptyCertDir());
        // The trust held by `other` lasts only within these braces, so the second block uses the
        // normal authority again.
        OAuthTokenClient client(config);
        EXPECT_THROW(client.exchangeCode("4/code"), Poco::Net::SSLException);
        EXPECT_TRUE(endpoint_->requests().empty());
    }
    {
        // The trusted authority's certificate names another host.
        start({"oauth.test", "", ""});
        settings();
        OAuthTokenClient client(config);
        try {
            client.exchangeCode("4/code");
            ADD_FAILURE() << "a name the certificate does not hold was accepted";
        } catch (const Poco::Net::SSLException& e) {
            EXPECT_NE(std::string::npos, e.displayText().find("application verification failure"))
                << e.displayText();
        }
    }
    // Neither failure may leave a request, since the check happens before anything is sent.
    EXPECT_TRUE(endpoint_->requests().empty());
}

}  // namespace
