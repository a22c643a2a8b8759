/*
 * Checks the outbound HTTP helpers. openSession picks a Poco client session by the URI's scheme,
 * setProxy and Proxy::fromUri decide which proxy a session gets, and setBasicAuthorization adds
 * the Authorization header. A test opener can take the place of the network. No test here
 * connects, so only the session's settings are compared.
 */
#include "net/ClientSession.h"

#include <gtest/gtest.h>

#include <Poco/Exception.h>
#include <Poco/Net/HTTPSClientSession.h>

#include <string>

namespace {

using Poco::Net::HTTPClientSession;
using Qmsy::Outbound::openSession;
using Qmsy::Outbound::Proxy;

// The scheme match ignores case, and without a port the scheme's default of 80 or 443 is used; any
// other scheme, or none, gives a null session.
TEST(ClientSessionTest, OpensTheSessionTheSchemeNames) {
    const struct {
        const char* uri;
        const char* type;  // "http", "https" or "" for none
        const char* host;
        int port;
    } cases[] = {
        {"http://gw.example:8080/cgi-bin?x=1", "http", "gw.example", 8080},
        {"HTTP://127.0.0.1", "http", "127.0.0.1", 80},
        {"https://gw.example", "https", "gw.example", 443},
        {"HttpS://gw.example:8443", "https", "gw.example", 8443},
        {"ftp://gw.example", "", "", 0},
        {"gw.example", "", "", 0},
        {"", "", "", 0},
    };
    for (const auto& c : cases) {
        const Poco::SharedPtr<HTTPClientSession> session = openSession(Poco::URI(c.uri));
        const std::string type = c.type;
        ASSERT_EQ(type.empty(), session.isNull()) << c.uri;
        if (type.empty()) {
            continue;
        }
        // An https URI has to give Poco's HTTPS session type, which the dynamic_cast detects.
        const bool tls =
            dynamic_cast<const Poco::Net::HTTPSClientSession*>(session.get()) != nullptr;
        EXPECT_EQ(type == "https", tls) << c.uri;
        EXPECT_EQ(c.host, session->getHost()) << c.uri;
        EXPECT_EQ(c.port, session->getPort()) << c.uri;
        EXPECT_TRUE(session->getKeepAlive()) << c.uri;
        EXPECT_FALSE(session->connected()) << c.uri;
    }
}

// A proxy is taken when its host is not empty and its port is between 0 and 65535, 0 included; the
// user name comes from Proxy::user alone, so a password without a user sets none.
TEST(ClientSessionTest, ProxyIsSetOnlyWhenItNamesAHostAndAPort) {
    const struct {
        Proxy proxy;
        const char* host;  // what the session holds afterwards
        int port;
        const char* user;
    } cases[] = {
        {{"proxy.example", 3128, "", ""}, "proxy.example", 3128, ""},
        {{"proxy.example", 0, "pu", "pp"}, "proxy.example", 0, "pu"},
        {{"proxy.example", 65535, "", "pp"}, "proxy.example", 65535, ""},
        {{"", 3128, "pu", "pp"}, "", 80, ""},
        {{"proxy.example", -1, "pu", "pp"}, "", 80, ""},
        {{"proxy.example", 65536, "pu", "pp"}, "", 80, ""},
    };
    for (const auto& c : cases) {
        HTTPClientSession session("gw.example", 80);
        // A known empty proxy is set first, so a rejected case shows as host "" and port 80 left
        // untouched.
        session.setProxy("", 80);
        Qmsy::Outbound::setProxy(session, c.proxy);
        EXPECT_EQ(c.host, session.getProxyHost()) << c.proxy.host << ":" << c.proxy.port;
        if (*c.host != '\0') {
            EXPECT_EQ(c.port, session.getProxyPort()) << c.proxy.host << ":" << c.proxy.port;
        }
        EXPECT_EQ(c.user, session.getProxyUsername()) << c.proxy.host << ":" << c.proxy.port;
    }
}

// Timespan(7, 0) is seven seconds and no microseconds; the time-out, the proxy from fromUri and
// keep-alive all reach the HTTPS session.
TEST(ClientSessionTest, SessionFromAUriAProxyAndATimeOut) {
    const Poco::SharedPtr<HTTPClientSession> session =
        openSession(Poco::URI("https://accounts.example"),
                    Proxy::fromUri("http://proxy.example:3128", "pu", "pp"), Poco::Timespan(7, 0));
    ASSERT_FALSE(session.isNull());
    EXPECT_EQ(7, session->getTimeout().totalSeconds());
    EXPECT_EQ("proxy.example", session->getProxyHost());
    EXPECT_EQ(3128, session->getProxyPort());
    EXPECT_EQ("pu", session->getProxyUsername());
    EXPECT_TRUE(session->getKeepAlive());
    EXPECT_TRUE(
        openSession(Poco::URI("ftp://accounts.example"), Proxy{}, Poco::Timespan(7, 0)).isNull());
}

// The port comes from the URI or from its scheme's default; an empty URI gives an empty host and
// port 0, but user and password are kept in every case.
TEST(ClientSessionTest, ProxyFromAUri) {
    const struct {
        const char* uri;
        const char* host;
        int port;
    } cases[] = {
        {"http://proxy.example:3128", "proxy.example", 3128},
        {"http://proxy.example", "proxy.example", 80},
        {"https://proxy.example/", "proxy.example", 443},
        {"", "", 0},
    };
    for (const auto& c : cases) {
        const Proxy proxy = Proxy::fromUri(c.uri, "pu", "pp");
        EXPECT_EQ(c.host, proxy.host) << c.uri;
        EXPECT_EQ(c.port, proxy.port) << c.uri;
        EXPECT_EQ("pu", proxy.user) << c.uri;
        EXPECT_EQ("pp", proxy.password) << c.uri;
    }
    // The unclosed bracket makes the URI unreadable, and Poco's SyntaxException passes out of
    // fromUri.
    EXPECT_THROW(Proxy::fromUri("http://[proxy", "", ""), Poco::SyntaxException);
}

TEST(ClientSessionTest, BasicAuthorizationOnlyWithAUser) {
    Poco::Net::HTTPRequest request;
    // Without a user no header is added, whatever the password.
    Qmsy::Outbound::setBasicAuthorization(request, "", "secret");
    EXPECT_FALSE(request.has("Authorization"));
    Qmsy::Outbound::setBasicAuthorization(request, "basic", "pa:ss");
    // The value is "Basic " followed by the base64 of user, colon and password, as the HTTP Basic
    // scheme has it.
    EXPECT_EQ("Basic YmFzaWM6cGE6c3M=", request.get("Authorization"));
}

// While a test's opener is set, it makes every session; afterwards the network is used again.
TEST(ClientSessionTest, OpenerStandsInForTheNetwork) {
    const Poco::SharedPtr<HTTPClientSession> standIn = new HTTPClientSession("127.0.0.1", 9);
    std::string asked;
    Qmsy::Outbound::setSessionOpenerForTesting([&](const Poco::URI& uri) {
        asked = uri.toString();
        return standIn;
    });
    const Poco::SharedPtr<HTTPClientSession> session =
        openSession(Poco::URI("https://accounts.example/o/token"));
    // An empty function removes the opener, since while it is set it makes every session; the ftp
    // check below then shows openSession choosing by scheme again.
    Qmsy::Outbound::setSessionOpenerForTesting({});
    EXPECT_EQ(standIn.get(), session.get());
    EXPECT_EQ("https://accounts.example/o/token", asked);
    EXPECT_TRUE(openSession(Poco::URI("ftp://accounts.example")).isNull());
}

}  // namespace
