/*
 * Checks Connection, which wraps an outbound HTTP or HTTPS link. open turns a URI into a
 * connection by its scheme, setProxy takes or rejects a proxy, and Proxy::fromUri and
 * setBasicAuthorization are checked with the same cases. Connections are only opened, never
 * connected, so each test compares the settings that a later request would use.
 */
#include "net/Connection.h"

#include <gtest/gtest.h>

#include <Poco/Exception.h>
#include <Poco/Net/HTTPRequest.h>

#include <memory>
#include <string>

#include "net/Exchange.h"

namespace {

using Qmsy::Outbound::Connection;
using Qmsy::Outbound::Proxy;

// An unknown or missing scheme gives a null pointer; http and https choose plain or TLS, with a
// default port of 80 or 443 when none is given.
TEST(ConnectionTest, OpensTheConnectionTheSchemeNames) {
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
        const std::unique_ptr<Connection> connection = Connection::open(Poco::URI(c.uri));
        const std::string type = c.type;
        ASSERT_EQ(type.empty(), connection == nullptr) << c.uri;
        if (type.empty()) {
            continue;
        }
        EXPECT_EQ(type == "https", connection->isTls()) << c.uri;
        EXPECT_EQ(c.host, connection->host()) << c.uri;
        EXPECT_EQ(c.port, connection->port()) << c.uri;
        EXPECT_FALSE(connection->connected()) << c.uri;
        // While not connected, a connection may not carry a request.
        EXPECT_FALSE(connection->mayCarryRequest()) << c.uri;
    }
}

// A rejected proxy leaves the new connection's empty host and port 0; ports 0 and 65535 are taken,
// and the user name comes only from Proxy::user.
TEST(ConnectionTest, ProxyIsSetOnlyWhenItNamesAHostAndAPort) {
    const struct {
        Proxy proxy;
        const char* host;  // what the connection holds afterwards
        int port;
        const char* user;
    } cases[] = {
        {{"proxy.example", 3128, "", ""}, "proxy.example", 3128, ""},
        {{"proxy.example", 0, "pu", "pp"}, "proxy.example", 0, "pu"},
        {{"proxy.example", 65535, "", "pp"}, "proxy.example", 65535, ""},
        {{"", 3128, "pu", "pp"}, "", 0, ""},
        {{"proxy.example", -1, "pu", "pp"}, "", 0, ""},
        {{"proxy.example", 65536, "pu", "pp"}, "", 0, ""},
    };
    for (const auto& c : cases) {
        const std::unique_ptr<Connection> connection =
            Connection::open(Poco::URI("http://gw.example"));
        // Each case opens a new connection, so no earlier case leaves a proxy behind.
        connection->setProxy(c.proxy);
        EXPECT_EQ(c.host, connection->proxy().host) << c.proxy.host << ":" << c.proxy.port;
        EXPECT_EQ(c.port, connection->proxy().port) << c.proxy.host << ":" << c.proxy.port;
        EXPECT_EQ(c.user, connection->proxy().user) << c.proxy.host << ":" << c.proxy.port;
    }
}

TEST(ConnectionTest, ConnectionFromAUriAProxyAndATimeOut) {
    // The seven-second time-out and the proxy read from its URI both reach the connection; an ftp
    // URI still gives null with them.
    const std::unique_ptr<Connection> connection = Connection::open(
        Poco::URI("https://accounts.example"),
        Proxy::fromUri("http://proxy.example:3128", "pu", "pp"), Poco::Timespan(7, 0));
    ASSERT_NE(nullptr, connection);
    EXPECT_EQ(7, connection->getTimeout().totalSeconds());
    EXPECT_EQ("proxy.example", connection->proxy().host);
    EXPECT_EQ(3128, connection->proxy().port);
    EXPECT_EQ("pu", connection->proxy().user);
    EXPECT_EQ(nullptr,
              Connection::open(Poco::URI("ftp://accounts.example"), Proxy{}, Poco::Timespan(7, 0)));
}

TEST(ConnectionTest, ProxyFromAUri) {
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
        // The port falls back on the scheme's default; user and password pass through even when
        // the URI is empty.
        const Proxy proxy = Proxy::fromUri(c.uri, "pu", "pp");
        EXPECT_EQ(c.host, proxy.host) << c.uri;
        EXPECT_EQ(c.port, proxy.port) << c.uri;
        EXPECT_EQ("pu", proxy.user) << c.uri;
        EXPECT_EQ("pp", proxy.password) << c.uri;
    }
    // The unclosed bracket makes Poco's URI parsing throw, and fromUri lets the exception through.
    EXPECT_THROW(Proxy::fromUri("http://[proxy", "", ""), Poco::SyntaxException);
}

TEST(ConnectionTest, BasicAuthorizationOnlyWithAUser) {
    Poco::Net::HTTPRequest request;
    // A password alone adds nothing, because the header needs a user.
    Qmsy::Outbound::setBasicAuthorization(request, "", "secret");
    EXPECT_FALSE(request.has("Authorization"));
    Qmsy::Outbound::setBasicAuthorization(request, "basic", "pa:ss");
    // The header holds "Basic " followed by the base64 of user, colon and password.
    EXPECT_EQ("Basic YmFzaWM6cGE6c3M=", request.get("Authorization"));
}

}  // namespace
