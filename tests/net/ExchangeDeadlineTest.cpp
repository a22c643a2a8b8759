#include "net/ExchangeDeadline.h"

#include <gtest/gtest.h>

#include <Poco/Exception.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "net/Connection.h"
#include "net/Exchange.h"
#include "tests/support/DribblingServer.h"

namespace {

using Qmsy::Outbound::Connection;
using QmsyTest::DribblingServer;
using Clock = std::chrono::steady_clock;

// One byte every 300 ms keeps every read under the one-second time-out of the sessions here.
constexpr std::chrono::milliseconds DRIBBLE(300);
// What a deadline of one second may take in all on a loaded machine, far less than a dribble.
constexpr std::chrono::seconds GENEROUS(6);

std::unique_ptr<Connection> connectionTo(const std::string& scheme, int port, int seconds) {
    return Connection::open(Poco::URI(scheme + "://127.0.0.1:" + std::to_string(port) + "/"),
                            Qmsy::Outbound::Proxy{}, Poco::Timespan(seconds, 0));
}

// One GET with its whole reply under a deadline, pausing `pauseMillis` between sending and
// reading; the reply's body. Throws the exchange's failure.
std::string exchange(Connection& connection, int32_t pauseMillis = 0) {
    Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_GET, "/",
                                   Poco::Net::HTTPRequest::HTTP_1_1);
    Poco::Net::HTTPResponse response;
    Qmsy::Outbound::ExchangeSteps steps;
    steps.wait = pauseMillis;
    const Qmsy::Outbound::Exchanged exchanged =
        Qmsy::Outbound::exchange(connection, request, "", response, steps);
    exchanged.rethrow();
    return exchanged.body;
}

// A peer that sends a byte now and then is cut at the deadline of the whole exchange, in
// whichever part of it it dribbles: the proxy's answer to the request for a tunnel, the TLS
// handshake, the reply's header or its body.
TEST(ExchangeDeadlineTest, DribblingPeerIsCutAtTheDeadline) {
    const std::string head = DribblingServer::replyHead(100);
    const struct {
        const char* label;
        const char* scheme;
        std::string prompt;
        std::string dribble;
        // Whether the peer is a proxy in front of an HTTPS peer.
        bool proxy = false;
    } cases[] = {
        {"body", "http", head, std::string(100, 'x')},
        {"header", "http", "", head + std::string(100, 'x')},
        // A record header announcing 16 KiB of handshake, whose bytes then trickle in.
        {"handshake", "https", std::string("\x16\x03\x03\x40\x00", 5), std::string(200, 'x')},
        {"tunnel", "https", "",
         "HTTP/1.1 200 Connection established\r\nX: " + std::string(100, 'x'), true},
    };
    for (const auto& c : cases) {
        DribblingServer peer(c.prompt, c.dribble, DRIBBLE);
        const std::unique_ptr<Connection> connection =
            c.proxy ? Connection::open(Poco::URI("https://localhost:1/"),
                                       Qmsy::Outbound::Proxy{"127.0.0.1", peer.port(), "", ""},
                                       Poco::Timespan(1, 0))
                    : connectionTo(c.scheme, peer.port(), 1);
        const Clock::time_point start = Clock::now();
        try {
            exchange(*connection);
            ADD_FAILURE() << c.label << ": the exchange ended without a time-out";
        } catch (const Poco::TimeoutException& e) {
            EXPECT_EQ("Timeout: no whole exchange within the time-out of 1 seconds",
                      e.displayText())
                << c.label;
        }
        const auto took = Clock::now() - start;
        EXPECT_GE(took, std::chrono::milliseconds(900)) << c.label;
        EXPECT_LT(took, GENEROUS) << c.label;
        EXPECT_FALSE(connection->connected()) << c.label << ": the cut connection is not kept";
    }
}

// The deadline counts the peer's time, not the client's own pause; a prompt peer is read
// whole, and the session's next exchange has a deadline of its own.
TEST(ExchangeDeadlineTest, PauseIsNotCountedAndEachExchangeHasItsOwnDeadline) {
    const std::string body = "whole reply";
    DribblingServer peer(DribblingServer::replyHead(body.size()) + body, "", DRIBBLE);
    const std::unique_ptr<Connection> connection = connectionTo("http", peer.port(), 1);
    EXPECT_EQ(body, exchange(*connection, 1500));
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    EXPECT_EQ(body, exchange(*connection));
    EXPECT_EQ(1, peer.connections()) << "both on the connection kept alive";
}

// A time-out of 0 sets no deadline: a peer that dribbles its reply slower than any deadline of
// a second is read whole.
TEST(ExchangeDeadlineTest, NoDeadlineWithoutATimeOut) {
    const std::string body = std::string(5, 'y');
    DribblingServer peer(DribblingServer::replyHead(body.size()), body, DRIBBLE);
    const std::unique_ptr<Connection> unlimited = connectionTo("http", peer.port(), 0);
    EXPECT_EQ(body, exchange(*unlimited));
}

}  // namespace
