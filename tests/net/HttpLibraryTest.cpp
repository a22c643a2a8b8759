// What the outbound layer takes of the HTTP library beyond its documented contracts
// (net/detail/HttpLibrary.h): each holds for the version the layer was written against, and a
// test here fails when a version of the library changes it.
#include "net/detail/HttpLibrary.h"

#include <gtest/gtest.h>

#include <Poco/Exception.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/MessageHeader.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/SSLException.h>
#include <Poco/Net/SecureStreamSocket.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/StreamSocket.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "net/TlsContext.h"
#include "tests/support/ScriptedHttpServer.h"
#include "tests/support/ScriptedTransports.h"
#include "tests/support/TempDir.h"

namespace {

using QmsyTest::ScriptedHttpServer;

// A TCP connection to `peer` and, over TLS, the TLS socket attached over it, as a Connection
// makes them, after one request and its reply of `replyBytes` bytes.
struct Sockets {
    Poco::Net::StreamSocket tcp;
    Poco::Net::StreamSocket socket;
};

Sockets exchangeOnce(const ScriptedHttpServer& peer, bool tls, std::size_t replyBytes) {
    Sockets sockets;
    sockets.tcp.connect(
        Poco::Net::SocketAddress("127.0.0.1", static_cast<Poco::UInt16>(peer.port())));
    sockets.tcp.setReceiveTimeout(Poco::Timespan(10, 0));
    sockets.socket = tls ? Poco::Net::SecureStreamSocket::attach(sockets.tcp, "localhost",
                                                                 Qmsy::Outbound::clientTlsContext())
                         : sockets.tcp;
    const std::string request = "GET / HTTP/1.1\r\nHost: localhost\r\n\r\n";
    sockets.socket.sendBytes(request.data(), static_cast<int>(request.size()));
    std::string reply;
    char buffer[4096];
    while (reply.size() < replyBytes) {
        const int n = sockets.socket.receiveBytes(buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        reply.append(buffer, static_cast<std::size_t>(n));
    }
    EXPECT_EQ(replyBytes, reply.size());
    return sockets;
}

class HttpLibraryTest : public ::testing::Test {
  protected:
    HttpLibraryTest() : transports_(dir_.file("certificates")) {}

    static const ScriptedHttpServer::Step& whole() {
        static const ScriptedHttpServer::Step step = ScriptedHttpServer::reply(200, "{}");
        return step;
    }
    static std::size_t wholeBytes() { return whole().bytes.size(); }

    QmsyTest::TempDir dir_;
    QmsyTest::ScriptedTransports transports_;
};

// Asked without waiting, a connection tells whether anything waits on it: nothing after a
// whole reply; bytes or its end, whatever the transport; over TLS, records that carry no
// application data are taken in and do not count, and the connection still reads what comes
// after them.
TEST_F(HttpLibraryTest, WhatWaitsOnAConnectionIsToldWithoutWaiting) {
    const std::string later = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nlater";
    const struct {
        const char* label;
        std::function<bool(ScriptedHttpServer&)> act;
        bool waits;
    } cases[] = {
        {"nothing", [](ScriptedHttpServer&) { return true; }, false},
        {"bytes",
         [&](ScriptedHttpServer& peer) { return peer.actOnIdle(ScriptedHttpServer::raw(later)); },
         true},
        {"a close",
         [](ScriptedHttpServer& peer) { return peer.actOnIdle(ScriptedHttpServer::close()); },
         true},
        {"a reset",
         [](ScriptedHttpServer& peer) {
             return peer.closeIdle(ScriptedHttpServer::AfterStep::RESET);
         },
         true},
    };
    for (const bool tls : {false, true}) {
        for (const auto& c : cases) {
            const std::string label = std::string(c.label) + (tls ? ", TLS" : ", plain");
            const auto transport = QmsyTest::ScriptedTransports::all()[tls ? 1 : 0];
            const std::unique_ptr<ScriptedHttpServer> peer =
                transports_.serve(transport, {whole()});
            Sockets sockets = exchangeOnce(*peer, tls, wholeBytes());
            EXPECT_TRUE(c.act(*peer)) << label;
            EXPECT_EQ(c.waits,
                      Qmsy::Outbound::detail::somethingWaits(sockets.tcp, sockets.socket, tls))
                << label;
        }
    }
    for (const auto record :
         {ScriptedHttpServer::TlsRecord::KEY_UPDATE, ScriptedHttpServer::TlsRecord::SESSION_TICKET,
          ScriptedHttpServer::TlsRecord::CLOSE_ALERT}) {
        const bool alert = record == ScriptedHttpServer::TlsRecord::CLOSE_ALERT;
        const std::unique_ptr<ScriptedHttpServer> peer = transports_.serve(
            QmsyTest::ScriptedTransports::all()[1], {whole(), ScriptedHttpServer::raw(later)});
        Sockets sockets = exchangeOnce(*peer, true, wholeBytes());
        EXPECT_TRUE(peer->sendOnIdle(record));
        EXPECT_EQ(alert, Qmsy::Outbound::detail::somethingWaits(sockets.tcp, sockets.socket, true))
            << "TLS record " << static_cast<int>(record);
        if (alert) {
            continue;
        }
        // The connection goes on blocking, and carries the next request and its reply.
        const std::string request = "GET / HTTP/1.1\r\nHost: localhost\r\n\r\n";
        sockets.socket.sendBytes(request.data(), static_cast<int>(request.size()));
        std::string reply;
        char buffer[4096];
        while (reply.size() < later.size()) {
            const int n = sockets.socket.receiveBytes(buffer, sizeof buffer);
            ASSERT_GT(n, 0);
            reply.append(buffer, static_cast<std::size_t>(n));
        }
        EXPECT_EQ(later, reply);
    }
}

// Over TLS, the connection's end with TLS's closing alert reads as 0; without it, as a failure
// of the TLS layer, never as 0.
TEST_F(HttpLibraryTest, ATlsEndWithoutItsAlertIsAFailure) {
    for (const auto ending : {ScriptedHttpServer::AfterStep::CLOSE,
                              ScriptedHttpServer::AfterStep::CLOSE_WITHOUT_ALERT}) {
        const bool alert = ending == ScriptedHttpServer::AfterStep::CLOSE;
        const std::unique_ptr<ScriptedHttpServer> peer =
            transports_.serve(QmsyTest::ScriptedTransports::all()[1], {whole()});
        Sockets sockets = exchangeOnce(*peer, true, wholeBytes());
        EXPECT_TRUE(peer->closeIdle(ending));
        char buffer[64];
        try {
            EXPECT_EQ(0, sockets.socket.receiveBytes(buffer, sizeof buffer)) << alert;
            EXPECT_TRUE(alert) << "an end without the alert read as 0";
        } catch (const Poco::Net::SSLException& e) {
            EXPECT_FALSE(alert) << e.displayText();
        }
    }
}

// The field reader ends at the first line that starts with CR or LF, and puts that byte back.
TEST_F(HttpLibraryTest, TheFieldReaderEndsAtALineThatStartsWithABreak) {
    for (const std::string& end :
         {std::string("\r\n"), std::string("\n"), std::string("\rX: 2\r\n")}) {
        std::istringstream in("A: 1\r\nB: 2\r\n" + end + "rest");
        Poco::Net::MessageHeader fields;
        fields.read(in);
        EXPECT_EQ(2u, fields.size());
        EXPECT_EQ(end[0], in.peek());
    }
}

// The library's status type ends at 511; the reader makes every status it keeps one of them
// (heldStatus).
TEST_F(HttpLibraryTest, TheStatusTypeEndsAt511) {
    static_assert(Poco::Net::HTTPResponse::HTTP_NETWORK_AUTHENTICATION_REQUIRED == 511);
    Poco::Net::HTTPResponse response;
    response.setStatus("511");
    EXPECT_EQ(511, static_cast<int>(response.getStatus()));
}

// The field reader refuses more fields than MAX_FIELDS, a longer name than
// MAX_FIELD_NAME_LENGTH and a longer value than MAX_FIELD_VALUE_LENGTH; the status line reader
// takes a version, status and reason up to the limits the reply's reader keeps.
TEST_F(HttpLibraryTest, TheLimitsOfAHead) {
    using namespace Qmsy::Outbound::detail;
    const auto fields = [](std::size_t count, std::size_t nameLength, std::size_t valueLength) {
        std::string text;
        for (std::size_t i = 0; i < count; ++i) {
            text += std::string(nameLength - 1, 'n') + static_cast<char>('a' + i % 26) + ": " +
                    std::string(valueLength, 'v') + "\r\n";
        }
        return text + "\r\n";
    };
    const struct {
        const char* label;
        std::string fields;
        bool read;
    } cases[] = {
        {"the most fields", fields(MAX_FIELDS, 4, 1), true},
        {"a field more", fields(MAX_FIELDS + 1, 4, 1), false},
        {"the longest name", fields(1, MAX_FIELD_NAME_LENGTH, 1), true},
        {"a longer name", fields(1, MAX_FIELD_NAME_LENGTH + 1, 1), false},
        {"the longest value", fields(1, 4, MAX_FIELD_VALUE_LENGTH), true},
        {"a longer value", fields(1, 4, MAX_FIELD_VALUE_LENGTH + 1), false},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.fields);
        Poco::Net::MessageHeader header;
        try {
            header.read(in);
            EXPECT_TRUE(c.read) << c.label;
        } catch (const Poco::Net::MessageException& e) {
            EXPECT_FALSE(c.read) << c.label << ": " << e.displayText();
        }
    }
    const std::string version(MAX_VERSION_LENGTH - std::string("HTTP/").size(), '1');
    const struct {
        std::string line;
        bool read;
    } lines[] = {
        {"HTTP/" + version + " 200 " + std::string(MAX_REASON_LENGTH, 'r'), true},
        {"HTTP/" + version + "1 200 OK", false},
        {"HTTP/1.1 2000 OK", false},
        {"HTTP/1.1 200 " + std::string(MAX_REASON_LENGTH + 1, 'r'), false},
    };
    for (const auto& l : lines) {
        std::istringstream in(l.line + "\r\n\r\n");
        Poco::Net::HTTPResponse response;
        try {
            response.read(in);
            EXPECT_TRUE(l.read) << l.line;
        } catch (const Poco::Net::MessageException& e) {
            EXPECT_FALSE(l.read) << l.line << ": " << e.displayText();
        }
    }
}

}  // namespace
