#include "net/Exchange.h"

#include <gtest/gtest.h>

#include <Poco/Exception.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/SocketAddress.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/Connection.h"
#include "net/CutReplyException.h"
#include "net/Pause.h"
#include "net/Resend.h"
#include "tests/support/DribblingServer.h"
#include "tests/support/ExchangePrinting.h"
#include "tests/support/ScriptedHttpServer.h"
#include "tests/support/ScriptedTransports.h"
#include "tests/support/TempDir.h"

namespace {

using Qmsy::Outbound::Connection;

using Qmsy::Outbound::ExchangeSteps;
using Qmsy::Outbound::FailedReply;
using QmsyTest::DribblingServer;
using QmsyTest::ScriptedHttpServer;

// The body of the exchange's reply; throws its failure.
std::string bodyOf(Connection& connection, Poco::Net::HTTPRequest& request, const std::string& body,
                   Poco::Net::HTTPResponse& response, const ExchangeSteps& steps) {
    const Qmsy::Outbound::Exchanged exchanged =
        Qmsy::Outbound::exchange(connection, request, body, response, steps);
    exchanged.rethrow();
    return exchanged.body;
}

class ExchangeTest : public ::testing::Test {
  protected:
    using Clock = std::chrono::steady_clock;

    // One byte every 300 ms keeps every read under the one-second time-out of the sessions.
    static constexpr std::chrono::milliseconds BYTE_INTERVAL{300};
    // What a deadline of one second after a pause of 1.5 seconds may take in all on a loaded
    // machine, far less than a dribble of the whole body.
    static constexpr std::chrono::seconds LONGEST{8};
    // The time-out of an exchange that must be answered: beyond what a loaded machine takes.
    static inline const Poco::Timespan ANSWERED_WITHIN{60, 0};

    // A connection to the peer on `port` of 127.0.0.1 with `timeout` for each exchange.
    static std::unique_ptr<Connection> connectionTo(int port, const Poco::Timespan& timeout) {
        return Connection::open(Poco::URI("http://127.0.0.1:" + std::to_string(port) + "/"),
                                Qmsy::Outbound::Proxy{}, timeout);
    }
    // A connection with a time-out of one second.
    static std::unique_ptr<Connection> oneSecondConnection(int port) {
        return connectionTo(port, Poco::Timespan(1, 0));
    }
    // A connection whose exchanges are answered (or end) well within their time-out.
    static std::unique_ptr<Connection> answeredConnection(int port) {
        return connectionTo(port, ANSWERED_WITHIN);
    }
    static Poco::Net::HTTPRequest post(const std::string& body) {
        Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_POST, "/",
                                       Poco::Net::HTTPRequest::HTTP_1_1);
        request.setContentLength(static_cast<std::streamsize>(body.size()));
        return request;
    }

    ~ExchangeTest() override { Qmsy::Outbound::setSleeperForTesting({}); }
};

// The steps in their order under one deadline: the request leaves whole before the pause (the
// peer answers during it), the pause, longer than the time-out, is not counted, the reply's
// head comes before its body, and the body is read within the deadline, which cuts a peer
// that dribbles it.
TEST_F(ExchangeTest, StepsComeInOrderUnderOneDeadline) {
    const std::string body = "whole reply";
    const std::string head = DribblingServer::replyHead(100);
    const struct {
        const char* label;
        std::string prompt;
        std::string dribble;
        bool cut;
    } cases[] = {
        {"prompt", DribblingServer::replyHead(body.size()) + body, "", false},
        {"dribbled body", head, std::string(100, 'x'), true},
    };
    for (const auto& c : cases) {
        DribblingServer peer(c.prompt, c.dribble, BYTE_INTERVAL);
        const std::unique_ptr<Connection> session = oneSecondConnection(peer.port());
        std::vector<std::string> steps;
        Qmsy::Outbound::setSleeperForTesting([&](int32_t milliseconds) {
            const Clock::time_point waited = Clock::now();
            while (peer.prompts() == 0 && Clock::now() - waited < std::chrono::seconds(3)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            const bool answered = peer.prompts() > 0;
            steps.push_back("pause " + std::to_string(milliseconds) +
                            (answered ? " answered" : " unanswered"));
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        });
        ExchangeSteps exchangeSteps;
        exchangeSteps.wait = 1500;
        exchangeSteps.sent = [&](bool whole) { steps.push_back(whole ? "sent" : "sent in part"); };
        exchangeSteps.received = [&](const Poco::Net::HTTPResponse&, int status) {
            steps.push_back("received " + std::to_string(status));
        };
        const std::string request = "request body";
        Poco::Net::HTTPRequest message = post(request);
        Poco::Net::HTTPResponse response;
        const Clock::time_point start = Clock::now();
        try {
            EXPECT_EQ(body, bodyOf(*session, message, request, response, exchangeSteps)) << c.label;
            EXPECT_FALSE(c.cut) << c.label << ": the exchange ended without a time-out";
        } catch (const Poco::TimeoutException& e) {
            EXPECT_TRUE(c.cut) << c.label << ": " << e.displayText();
            EXPECT_EQ("Timeout: no whole exchange within the time-out of 1 seconds",
                      e.displayText());
            EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(2400)) << c.label;
        }
        EXPECT_LT(Clock::now() - start, LONGEST) << c.label;
        EXPECT_EQ((std::vector<std::string>{"sent", "pause 1500 answered", "received 200"}), steps)
            << c.label;
        EXPECT_EQ(!c.cut, session->connected()) << c.label;
    }
}

// Two exchanges on one kept-alive session: a reply is read whole, whatever its status, so that
// the next one starts clean; under FailedReply::LEAVE a failed reply is left unread and the
// next exchange opens a new connection.
TEST_F(ExchangeTest, ReplyIsReadWholeOrItsConnectionReset) {
    const struct {
        int status;
        FailedReply failedReply;
        const char* body;  // what each exchange answers
        int connections;
    } cases[] = {
        {200, FailedReply::READ, "reply", 1},
        {500, FailedReply::READ, "reply", 1},
        {200, FailedReply::LEAVE, "reply", 1},
        {500, FailedReply::LEAVE, "", 2},
    };
    for (const auto& c : cases) {
        const std::string label =
            std::to_string(c.status) + (c.failedReply == FailedReply::READ ? " read" : " reset");
        DribblingServer peer(
            "HTTP/1.1 " + std::to_string(c.status) + " Reason\r\nContent-Length: 5\r\n\r\nreply",
            "", BYTE_INTERVAL);
        const std::unique_ptr<Connection> session = answeredConnection(peer.port());
        ExchangeSteps steps;
        steps.failedReply = c.failedReply;
        for (int round = 1; round <= 2; ++round) {
            Poco::Net::HTTPRequest request = post("x");
            Poco::Net::HTTPResponse response;
            try {
                EXPECT_EQ(c.body, bodyOf(*session, request, "x", response, steps))
                    << label << " " << round;
                EXPECT_EQ(c.status, static_cast<int>(response.getStatus()))
                    << label << " " << round;
            } catch (const std::exception& e) {
                ADD_FAILURE() << label << " " << round << ": " << e.what();
            }
        }
        EXPECT_EQ(c.connections, peer.connections()) << label;
    }
}

// Only a reply that came whole is returned, over every transport and whatever ends its
// connection after it (a close; a reset; over TLS also an end without TLS's closing alert): one
// whose head was cut before its empty line, or whose body the connection's end cut short of its
// length or before its last chunk, is a cut reply, which, like a connection closed without any
// answer, is no answer. So is a reply delimited by the connection's end when that end is a
// failure (a reset, a TLS end without the alert), one whose framing tells no end, and one whose
// head holds a byte 0xFF, which the library's head reader cannot read.
TEST_F(ExchangeTest, OnlyAWholeReplyIsAnAnswer) {
    const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    const std::string closing = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n";
    const struct {
        const char* label;
        std::string reply;
        const char* body;  // nullptr: cut
    } cases[] = {
        {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nwhole", "whole"},
        {"up to the end", closing + "whole", "whole"},
        {"HTTP/1.0 up to the end", "HTTP/1.0 200 OK\r\nContent-Type: application/json\r\n\r\nwhole",
         "whole"},
        {"chunks", chunked + "5\r\nwhole\r\n0\r\n\r\n", "whole"},
        {"chunks with extensions and trailers",
         chunked + "2;a=b\r\nwh\r\n3 \r\nole\r\n0\r\nX-A: 1\r\nX-B: 2\r\n\r\n", "whole"},
        {"gateway's empty error", "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n", ""},
        {"head after a header line", "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n",
         nullptr},
        {"head after the status line", "HTTP/1.1 200 OK\r\n", nullptr},
        {"status line", "HTTP/1.1 200 O", nullptr},
        {"body short of its length", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nwhole", nullptr},
        {"inside a chunk", chunked + "5\r\nwh", nullptr},
        {"before the last chunk", chunked + "5\r\nwhole\r\n", nullptr},
        {"inside the trailers", chunked + "5\r\nwhole\r\n0\r\nX-A: 1\r\n", nullptr},
        {"length no number", "HTTP/1.1 200 OK\r\nContent-Length: abc\r\n\r\nwhole", nullptr},
        {"length negative", "HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\nwhole", nullptr},
        {"chunk size no number", chunked + "zz\r\nwhole\r\n0\r\n\r\n", nullptr},
        {"chunk size negative", chunked + "2\r\nwh\r\n-5\r\nhole\r\n0\r\n\r\n", nullptr},
        {"chunk size of 2^64", chunked + "10000000000000000\r\nwhole\r\n0\r\n\r\n", nullptr},
        {"chunk size of nine digits", chunked + "100000005\r\nwhole\r\n0\r\n\r\n", nullptr},
        {"chunk sizes with leading zeros", chunked + "000000005\r\nwhole\r\n0000000000\r\n\r\n",
         "whole"},
        {"chunk longer than its size", chunked + "3\r\nwhole\r\n0\r\n\r\n", nullptr},
        {"bytes 0x80 to 0xFF in an extension and a trailer",
         chunked + "5;name=\"\xE6\x97\xA5\xFF\"\r\nwhole\r\n0\r\nX-Name: \xE6\x97\xA5\xFF\r\n\r\n",
         "whole"},
        {"lengths that differ",
         "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 10\r\n\r\nabc", nullptr},
        {"lengths that agree",
         "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 5\r\n\r\nwhole", "whole"},
        {"lengths whose numbers agree",
         "HTTP/1.1 200 OK\r\nContent-Length: 005\r\nContent-Length: 5\r\n\r\nwhole", "whole"},
        {"another coding before chunked",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n5\r\nwhole\r\n0\r\n\r\n",
         nullptr},
        {"identity before chunked",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: identity\r\nTransfer-Encoding: chunked\r\n\r\n"
         "5\r\nwhole\r\n0\r\n\r\n",
         nullptr},
        {"chunked in capitals",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n5\r\nwhole\r\n0\r\n\r\n", "whole"},
        {"interim heads first",
         "HTTP/1.1 103 Early Hints\r\nLink: </a.css>\r\n\r\nHTTP/1.1 102 Processing\r\n\r\n"
         "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nwhole",
         "whole"},
        {"blank lines before the status line",
         "\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nwhole", "whole"},
        {"byte 0xFF before a field's line break",
         "HTTP/1.1 200 OK\r\nX-Name: caf\xFF\r\nContent-Length: 5\r\n\r\nwhole", nullptr},
        {"byte 0xFF inside a field",
         "HTTP/1.1 200 OK\r\nX-Name: caf\xFF"
         "e\r\nContent-Length: 5\r\n\r\nwhole",
         nullptr},
        {"byte 0xFF first", "\xFFHTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nwhole", nullptr},
        {"byte 0xFF in an interim head",
         "HTTP/1.1 103 Early Hints\r\nLink: \xFF\r\n\r\n"
         "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nwhole",
         nullptr},
        {"bytes 0xFF in the body after an interim head",
         "HTTP/1.1 102 Processing\r\n\r\n"
         "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n\xFFwh\xFF\xFF",
         "\xFFwh\xFF\xFF"},
    };
    using AfterStep = ScriptedHttpServer::AfterStep;
    const struct {
        const char* name;
        AfterStep after;
        bool clean;
        bool tlsOnly;
    } ends[] = {
        {"closed", AfterStep::CLOSE, true, false},
        {"reset", AfterStep::RESET, false, false},
        {"closed without TLS's closing alert", AfterStep::CLOSE_WITHOUT_ALERT, false, true},
    };
    const QmsyTest::TempDir dir;
    const QmsyTest::ScriptedTransports transports(dir.file("certificates"));
    for (const auto& transport : QmsyTest::ScriptedTransports::all()) {
        for (const auto& end : ends) {
            if (end.tlsOnly && !transport.tls) {
                continue;
            }
            // One peer answers every row, each on a connection of its own.
            std::vector<ScriptedHttpServer::Step> steps;
            for (const auto& c : cases) {
                steps.push_back({c.reply, end.after});
            }
            const std::unique_ptr<ScriptedHttpServer> peer = transports.serve(transport, steps);
            for (const auto& c : cases) {
                const std::string label =
                    std::string(c.label) + ", " + end.name + ", " + transport.name;
                // A body the connection's end delimits (neither sized nor chunked) is whole only
                // after a clean end.
                const bool toTheEnd = c.body != nullptr &&
                                      c.reply.find("Content-Length") == std::string::npos &&
                                      c.reply.find("Transfer-Encoding") == std::string::npos;
                const char* expected = toTheEnd && !end.clean ? nullptr : c.body;
                try {
                    const std::unique_ptr<Connection> session =
                        transports.connect(transport, *peer);
                    Poco::Net::HTTPRequest request = post("x");
                    Poco::Net::HTTPResponse response;
                    const Qmsy::Outbound::Exchanged exchanged =
                        Qmsy::Outbound::exchange(*session, request, "x", response, ExchangeSteps{});
                    if (expected != nullptr) {
                        EXPECT_TRUE(exchanged.answered())
                            << label << ": " << exchanged.failureText();
                        EXPECT_EQ(expected, exchanged.body) << label;
                        continue;
                    }
                    EXPECT_EQ(Qmsy::Outbound::Ending::NOT_ANSWERED, exchanged.ending)
                        << label << ": " << exchanged.failureText();
                    EXPECT_THROW(exchanged.rethrow(), Qmsy::Outbound::CutReplyException) << label;
                    EXPECT_FALSE(session->connected()) << label;
                } catch (const std::exception& e) {
                    ADD_FAILURE() << label << ": " << e.what();
                }
            }
        }
    }
    // A connection closed without any answer is told apart.
    ScriptedHttpServer silent({ScriptedHttpServer::close()});
    const std::unique_ptr<Connection> session = answeredConnection(silent.port());
    Poco::Net::HTTPRequest request = post("x");
    Poco::Net::HTTPResponse response;
    try {
        bodyOf(*session, request, "x", response, ExchangeSteps{});
        ADD_FAILURE() << "answered";
    } catch (const Poco::Net::NoMessageException& e) {
        EXPECT_EQ(nullptr, dynamic_cast<const Qmsy::Outbound::CutReplyException*>(&e));
    }
}

// A status the library's status type does not hold (512 to 599) is read as the general status
// of its class, 500; a status that is no HTTP status (outside 100 to 599), in the final head or
// an interim one, is refused, the connection dropped.
TEST_F(ExchangeTest, StatusIsAnHttpStatus) {
    const struct {
        std::string reply;
        int status;  // 0: refused
    } cases[] = {
        {"HTTP/1.1 511 Network Authentication Required\r\nContent-Length: 4\r\n\r\nbody", 511},
        {"HTTP/1.1 512 Unknown\r\nContent-Length: 4\r\n\r\nbody", 500},
        {"HTTP/1.1 599 Network Connect Timeout\r\nContent-Length: 4\r\n\r\nbody", 500},
        {"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 598 Unknown\r\nContent-Length: 4\r\n\r\nbody", 500},
        {"HTTP/1.1 600 Beyond\r\nContent-Length: 4\r\n\r\nbody", 0},
        {"HTTP/1.1 999 Beyond\r\nContent-Length: abc\r\n\r\nbody", 0},
        {"HTTP/1.1 -99 Signed\r\nContent-Length: 4\r\n\r\nbody", 0},
        {"HTTP/1.1 099 Below\r\nContent-Length: 4\r\n\r\nbody", 0},
        {"HTTP/1.1 650 Beyond\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nbody", 0},
    };
    for (const auto& c : cases) {
        ScriptedHttpServer peer({ScriptedHttpServer::rawAndClose(c.reply)});
        const std::unique_ptr<Connection> session = answeredConnection(peer.port());
        Poco::Net::HTTPRequest request = post("x");
        Poco::Net::HTTPResponse response;
        try {
            EXPECT_EQ("body", bodyOf(*session, request, "x", response, ExchangeSteps{})) << c.reply;
            EXPECT_EQ(c.status, static_cast<int>(response.getStatus())) << c.reply;
        } catch (const Poco::Net::MessageException& e) {
            EXPECT_EQ(0, c.status) << c.reply << ": " << e.displayText();
            EXPECT_NE(std::string::npos, e.displayText().find("is no HTTP status")) << c.reply;
            EXPECT_FALSE(session->connected()) << c.reply;
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.reply << ": " << e.what();
        }
    }
}

// What a connection may hold, or what may have become of it, when the next request is due:
// its first exchange's step, then what the peer does while the connection is idle.
struct Before {
    const char* label = "";
    ScriptedHttpServer::Step first;
    // The first exchange's method, cap and treatment of a failed reply.
    std::string method = Poco::Net::HTTPRequest::HTTP_POST;
    std::size_t cap = Qmsy::Outbound::MAX_REPLY_BYTES;
    FailedReply failedReply = FailedReply::READ;
    // Done once the first exchange has ended; false when nothing is done.
    std::function<bool(ScriptedHttpServer&)> idle;
    // Whether the later requests keep the first connection.
    bool kept = false;
    bool tlsOnly = false;
};

std::vector<Before> befores() {
    const std::string first = "first";
    const auto sized = [](const std::string& body) {
        return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
               body;
    };
    const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    // As load balancers and front ends write it before they close a kept-alive connection that
    // stayed idle.
    const std::string timeOutPage =
        "HTTP/1.0 408 Request Time-out\r\nCache-Control: no-cache\r\nConnection: close\r\n"
        "Content-Type: text/html\r\n\r\n<html><body><h1>408 Request Time-out</h1>\n"
        "Your browser didn't send a complete request in time.\n</body></html>\n";
    const auto act = [](ScriptedHttpServer::Step step) {
        return [step](ScriptedHttpServer& peer) { return peer.actOnIdle(step); };
    };
    const auto send = [](ScriptedHttpServer::TlsRecord record) {
        return [record](ScriptedHttpServer& peer) { return peer.sendOnIdle(record); };
    };
    using Idle = std::function<bool(ScriptedHttpServer&)>;
    const auto row = [](const char* label, ScriptedHttpServer::Step step, Idle idle = nullptr,
                        bool kept = false, bool tlsOnly = false) {
        Before before;
        before.label = label;
        before.first = std::move(step);
        before.idle = std::move(idle);
        before.kept = kept;
        before.tlsOnly = tlsOnly;
        return before;
    };
    std::vector<Before> cases;
    // A reply the client dropped, with bytes of it unread, or cut.
    Before failed =
        row("a 500 left unread", ScriptedHttpServer::raw("HTTP/1.1 500 Internal Server Error\r\n"
                                                         "Content-Length: 4000\r\n\r\n" +
                                                         std::string(4000, 'f')));
    failed.failedReply = FailedReply::LEAVE;
    cases.push_back(failed);
    cases.push_back(row("a Content-Length that is no number",
                        ScriptedHttpServer::raw("HTTP/1.1 200 OK\r\nContent-Length: abc\r\n\r\n" +
                                                std::string(2000, 'n'))));
    cases.push_back(row("a chunk longer than its size",
                        ScriptedHttpServer::raw(chunked + "3\r\n" + first + "\r\n0\r\n\r\n")));
    Before overCap = row("over the cap", ScriptedHttpServer::raw(sized(std::string(5000, 'c'))));
    overCap.cap = 100;
    cases.push_back(overCap);
    cases.push_back(row(
        "cut by the connection's end",
        ScriptedHttpServer::rawAndClose("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + first)));
    cases.push_back(
        row("more than its framing holds", ScriptedHttpServer::raw(sized(first) + "stale")));
    // The reply fills the connection's read to its last byte, and a reply nobody asked for
    // follows in the same write: over TLS, in the same record, whose rest waits decrypted.
    const std::string filling =
        sized(std::string(Connection::BUFFER_BYTES - sized("").size() -
                              std::to_string(Connection::BUFFER_BYTES).size() + 1,
                          'f'));
    EXPECT_EQ(Connection::BUFFER_BYTES, filling.size());
    cases.push_back(row("more than its framing holds, after a whole read of the connection",
                        ScriptedHttpServer::raw(filling + sized("unasked"))));
    // Bytes the peer wrote after a whole reply, or what it did with the connection.
    const ScriptedHttpServer::Step whole = ScriptedHttpServer::raw(sized(first));
    cases.push_back(row("the page 408 and a close", whole,
                        act({timeOutPage, ScriptedHttpServer::AfterStep::CLOSE})));
    cases.push_back(row("a whole reply nobody asked for", whole,
                        act(ScriptedHttpServer::raw(sized("unasked")))));
    cases.push_back(row("a close", whole, act(ScriptedHttpServer::close())));
    cases.push_back(
        row("a reset", whole, act({std::string(), ScriptedHttpServer::AfterStep::RESET})));
    cases.push_back(row("TLS's closing alert alone", whole,
                        send(ScriptedHttpServer::TlsRecord::CLOSE_ALERT), false, true));
    // What leaves the connection as it was.
    cases.push_back(row(
        "interim heads first",
        ScriptedHttpServer::raw("HTTP/1.1 103 Early Hints\r\nLink: </a.css>\r\n\r\nHTTP/1.1 102 "
                                "Processing\r\n\r\nHTTP/1.1 103 Early Hints\r\n\r\n" +
                                sized(first)),
        nullptr, true));
    Before head =
        row("the head of a reply to HEAD",
            ScriptedHttpServer::raw("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n"), nullptr, true);
    head.method = Poco::Net::HTTPRequest::HTTP_HEAD;
    cases.push_back(head);
    cases.push_back(row("a TLS key update", whole, send(ScriptedHttpServer::TlsRecord::KEY_UPDATE),
                        true, true));
    cases.push_back(row("a TLS session ticket", whole,
                        send(ScriptedHttpServer::TlsRecord::SESSION_TICKET), true, true));
    return cases;
}

// Every request reads its own reply, over every transport (plain, TLS, plain through a proxy,
// TLS through a proxy's tunnel), whatever the connection held or what became of it before: a
// reply the client dropped with bytes of it unread, or cut; bytes the peer wrote after a whole
// reply (the page 408 and a close, a reply nobody asked for, TLS's closing alert alone), a close
// or a reset while idle. Each later request is sent once and answered by its own reply, on a
// new connection; interim heads, a reply to HEAD and TLS records without data (a key update, a
// session ticket) leave the connection to the next request.
TEST_F(ExchangeTest, EveryRequestReadsItsOwnReply) {
    const QmsyTest::TempDir dir;
    const QmsyTest::ScriptedTransports transports(dir.file("certificates"));
    for (const auto& transport : QmsyTest::ScriptedTransports::all()) {
        for (const Before& before : befores()) {
            if (before.tlsOnly && !transport.tls) {
                continue;
            }
            const std::string label = std::string(before.label) + ", " + transport.name;
            const std::unique_ptr<ScriptedHttpServer> peer =
                transports.serve(transport, {before.first, ScriptedHttpServer::reply(200, "second"),
                                             ScriptedHttpServer::reply(200, "third")});
            const std::unique_ptr<Connection> connection = transports.connect(transport, *peer);
            Poco::Net::HTTPRequest request = post("1");
            request.setMethod(before.method);
            Poco::Net::HTTPResponse response;
            ExchangeSteps steps;
            steps.maxReplyBytes = before.cap;
            steps.failedReply = before.failedReply;
            Qmsy::Outbound::exchange(*connection, request, "1", response, steps);
            if (before.idle) {
                EXPECT_TRUE(before.idle(*peer)) << label;
                transports.settle();
            }
            for (const char* own : {"second", "third"}) {
                Poco::Net::HTTPRequest next = post(own);
                Poco::Net::HTTPResponse reply;
                const Qmsy::Outbound::Exchanged exchanged =
                    Qmsy::Outbound::exchange(*connection, next, own, reply, ExchangeSteps{});
                EXPECT_TRUE(exchanged.answered())
                    << label << ", " << own << ": " << exchanged.failureText();
                EXPECT_EQ(own, exchanged.body) << label;
            }
            EXPECT_EQ((std::vector<std::string>{"1", "second", "third"}), peer->bodies()) << label;
            EXPECT_EQ(before.kept ? 1 : 2, peer->connections()) << label;
        }
    }
}

// What ends a request on a connection kept alive from an earlier one, as the request comes,
// over every transport: a close, a reset, the page 408 with which a server closes a connection it
// kept too long, blank lines and then a close or a reset, are no reply; the connection was closed
// before any reply came, so the request goes once more unless it is an entry that went out whole.
// A page 408 on a new connection, and blank lines before a reply, are answers.
TEST_F(ExchangeTest, WhatEndsARequestOnAKeptConnectionBeforeAnyReply) {
    using AfterStep = ScriptedHttpServer::AfterStep;
    const std::string timeOutPage =
        "HTTP/1.0 408 Request Time-out\r\nConnection: close\r\nContent-Type: text/html\r\n\r\n"
        "<html><body><h1>408 Request Time-out</h1></body></html>\n";
    const struct {
        const char* label;
        ScriptedHttpServer::Step answer;
        bool fresh;
        // 0: no reply, the connection closed before one.
        int status;
    } cases[] = {
        {"a close", {std::string(), AfterStep::CLOSE}, false, 0},
        {"a reset", {std::string(), AfterStep::RESET}, false, 0},
        {"the page 408 and a close", {timeOutPage, AfterStep::CLOSE}, false, 0},
        {"blank lines and a close", {"\r\n\r\n", AfterStep::CLOSE}, false, 0},
        {"a blank line and a reset", {"\r\n", AfterStep::RESET}, false, 0},
        {"the page 408 and a close, on a new connection",
         {timeOutPage, AfterStep::CLOSE},
         true,
         408},
        {"blank lines before a reply",
         ScriptedHttpServer::raw("\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"), false,
         200},
    };
    const QmsyTest::TempDir dir;
    const QmsyTest::ScriptedTransports transports(dir.file("certificates"));
    for (const auto& transport : QmsyTest::ScriptedTransports::all()) {
        for (const auto& c : cases) {
            const std::string label = std::string(c.label) + ", " + transport.name;
            try {
                const std::unique_ptr<ScriptedHttpServer> peer =
                    transports.serve(transport, {ScriptedHttpServer::reply(200, "first"), c.answer,
                                                 ScriptedHttpServer::reply(200, "again")});
                const std::unique_ptr<Connection> connection = transports.connect(transport, *peer);
                Poco::Net::HTTPRequest request = post("1");
                Poco::Net::HTTPResponse response;
                ASSERT_EQ("first", bodyOf(*connection, request, "1", response, ExchangeSteps{}))
                    << label;
                Poco::Net::HTTPRequest next = post("2");
                ExchangeSteps steps;
                steps.freshConnection = c.fresh;
                const Qmsy::Outbound::Exchanged exchanged =
                    Qmsy::Outbound::exchange(*connection, next, "2", response, steps);
                EXPECT_TRUE(exchanged.whole) << label;
                if (c.status != 0) {
                    EXPECT_TRUE(exchanged.answered()) << label << ": " << exchanged.failureText();
                    EXPECT_EQ(c.status, exchanged.status) << label;
                    continue;
                }
                EXPECT_EQ(Qmsy::Outbound::Ending::CLOSED_BEFORE_REPLY, exchanged.ending)
                    << label << ": " << exchanged.failureText();
                EXPECT_EQ(Qmsy::Outbound::Resend::NO, Qmsy::Outbound::resendAfter(exchanged, true))
                    << label;
                EXPECT_EQ(Qmsy::Outbound::Resend::ONCE_MORE,
                          Qmsy::Outbound::resendAfter(exchanged, false))
                    << label;
                // Sent once more, it goes on a new connection and reads its own reply.
                EXPECT_EQ("again", bodyOf(*connection, next, "2", response, ExchangeSteps{}))
                    << label;
                EXPECT_EQ(2, peer->connections()) << label;
            } catch (const std::exception& e) {
                ADD_FAILURE() << label << ": " << e.what();
            }
        }
    }
}

// A request that wants a connection of its own (an entry) goes on a new one, also while the
// connection kept alive from the request before it is open and could carry it, over every
// transport; any other request goes on the kept one.
TEST_F(ExchangeTest, ARequestThatWantsAConnectionOfItsOwnGetsANewOne) {
    const QmsyTest::TempDir dir;
    const QmsyTest::ScriptedTransports transports(dir.file("certificates"));
    for (const auto& transport : QmsyTest::ScriptedTransports::all()) {
        for (const bool fresh : {true, false}) {
            const std::string label =
                std::string(fresh ? "of its own, " : "any, ") + transport.name;
            const std::unique_ptr<ScriptedHttpServer> peer =
                transports.serve(transport, {ScriptedHttpServer::reply(200, "first"),
                                             ScriptedHttpServer::reply(200, "second")});
            const std::unique_ptr<Connection> connection = transports.connect(transport, *peer);
            for (const char* body : {"first", "second"}) {
                Poco::Net::HTTPRequest request = post(body);
                Poco::Net::HTTPResponse response;
                ExchangeSteps steps;
                steps.freshConnection = fresh && std::string(body) == "second";
                const Qmsy::Outbound::Exchanged exchanged =
                    Qmsy::Outbound::exchange(*connection, request, body, response, steps);
                EXPECT_EQ(body, exchanged.body) << label << ": " << exchanged.failureText();
            }
            const std::vector<ScriptedHttpServer::Request> requests = peer->requests();
            ASSERT_EQ(2u, requests.size()) << label;
            EXPECT_EQ(1, requests[0].connection) << label;
            EXPECT_EQ(fresh ? 2 : 1, requests[1].connection) << label;
            if (fresh) {
                // The kept connection was let go, not left open beside the new one.
                EXPECT_TRUE(peer->waitForClosedConnections(1)) << label;
            }
        }
    }
}

// Through a proxy, the proxy's credentials go to the proxy: on each plain request (which the
// proxy relays), and over TLS on the request that opens the tunnel, never inside it to the peer.
// Without a proxy user, none are sent.
TEST_F(ExchangeTest, ProxyCredentialsGoToTheProxy) {
    const QmsyTest::TempDir dir;
    const QmsyTest::ScriptedTransports transports(dir.file("certificates"));
    // "Basic " and the Base64 of "pu:proxy-secret".
    const std::string credentials = "Basic cHU6cHJveHktc2VjcmV0";
    for (const auto& transport : QmsyTest::ScriptedTransports::all()) {
        if (!transport.proxied) {
            continue;
        }
        for (const char* user : {"pu", ""}) {
            const std::string label =
                std::string(transport.name) + (*user != '\0' ? ", with a user" : ", no user");
            const std::unique_ptr<ScriptedHttpServer> peer =
                transports.serve(transport, {ScriptedHttpServer::closingReply(200, "ok")});
            const std::size_t before = transports.proxy().heads().size();
            const std::unique_ptr<Connection> connection = Connection::open(
                Poco::URI(std::string(transport.tls ? "https" : "http") +
                          "://localhost:" + std::to_string(peer->port())),
                Qmsy::Outbound::Proxy{"127.0.0.1", transports.proxy().port(), user, "proxy-secret"},
                ANSWERED_WITHIN);
            Poco::Net::HTTPRequest request = post("x");
            Poco::Net::HTTPResponse response;
            const Qmsy::Outbound::Exchanged exchanged =
                Qmsy::Outbound::exchange(*connection, request, "x", response, ExchangeSteps{});
            ASSERT_TRUE(exchanged.answered()) << label << ": " << exchanged.failureText();
            const std::vector<std::string> heads = transports.proxy().heads();
            ASSERT_EQ(before + 1, heads.size()) << label;
            const bool carried = heads.back().find("\r\nProxy-Authorization: " + credentials +
                                                   "\r\n") != std::string::npos;
            EXPECT_EQ(*user != '\0', carried) << label << ":\n" << heads.back();
            if (transport.tls) {
                EXPECT_EQ("", peer->requests().at(0).field("Proxy-Authorization")) << label;
            }
        }
    }
}

// Over TLS (1.3, as the peer offers it), a connection kept alive carries 200 reads in a row,
// also while the peer sends records without reply bytes (key updates, session tickets) between
// them; and each of 200 requests that want a connection of their own (as an entry does) resumes
// the TLS session of the connection before it. Directly and through a proxy's tunnel.
TEST_F(ExchangeTest, TlsConnectionsLastAndResume) {
    constexpr int ROUNDS = 200;
    const QmsyTest::TempDir dir;
    const QmsyTest::ScriptedTransports transports(dir.file("certificates"));
    for (const auto& transport : QmsyTest::ScriptedTransports::all()) {
        if (!transport.tls) {
            continue;
        }
        std::vector<ScriptedHttpServer::Step> steps;
        for (int i = 0; i < 2 * ROUNDS; ++i) {
            steps.push_back(ScriptedHttpServer::reply(200, std::to_string(i)));
        }
        const std::unique_ptr<ScriptedHttpServer> peer = transports.serve(transport, steps);
        const std::unique_ptr<Connection> connection = transports.connect(transport, *peer);
        for (int i = 0; i < 2 * ROUNDS; ++i) {
            const bool fresh = i >= ROUNDS;
            if (!fresh && i % 10 == 9) {
                EXPECT_TRUE(peer->sendOnIdle(i % 20 == 9
                                                 ? ScriptedHttpServer::TlsRecord::KEY_UPDATE
                                                 : ScriptedHttpServer::TlsRecord::SESSION_TICKET))
                    << transport.name << " " << i;
                transports.settle();
            }
            Poco::Net::HTTPRequest request = post("x");
            Poco::Net::HTTPResponse response;
            ExchangeSteps exchangeSteps;
            exchangeSteps.freshConnection = fresh;
            const Qmsy::Outbound::Exchanged exchanged =
                Qmsy::Outbound::exchange(*connection, request, "x", response, exchangeSteps);
            ASSERT_EQ(std::to_string(i), exchanged.body)
                << transport.name << " " << i << ": " << exchanged.failureText();
            if (i == ROUNDS - 1) {
                EXPECT_EQ(1, peer->connections()) << transport.name << ": the reads kept one";
            }
        }
        EXPECT_EQ(ROUNDS + 1, peer->connections()) << transport.name;
        EXPECT_EQ(ROUNDS, peer->resumedConnections()) << transport.name;
    }
}

// A peer that streams a reply without end in one of its parts (a chunk's size line or
// extension, the trailer section, small chunks, interim heads) is cut off within a bound of
// bytes, whatever the deadline: the exchange fails as a reply over its cap.
TEST_F(ExchangeTest, EveryByteOfAReplyIsBounded) {
    const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    const struct {
        const char* label;
        std::string start;
        std::string repeated;
    } cases[] = {
        {"a size line of zeros", chunked, "0000000000000000"},
        {"an extension", chunked + "5;name=", "aaaaaaaaaaaaaaaa"},
        {"the trailer section", chunked + "5\r\nwhole\r\n0\r\n", "X-Checksum: 1\r\n"},
        {"a trailer field", chunked + "5\r\nwhole\r\n0\r\nX-Checksum: ", "1111111111111111"},
        {"chunks of a byte with extensions", chunked, "1;" + std::string(4000, 'e') + "\r\nx\r\n"},
        {"interim heads", "", "HTTP/1.1 103 Early Hints\r\n\r\n"},
    };
    // What the peer may write before the client drops the connection: the client's bound and
    // what the sockets of both ends hold.
    const std::size_t most = 64u << 20;
    for (const auto& c : cases) {
        Poco::Net::ServerSocket listener(Poco::Net::SocketAddress("127.0.0.1", 0));
        std::size_t written = 0;
        std::thread peer([&] {
            Poco::Net::StreamSocket connection = listener.acceptConnection();
            char request[4096];
            connection.receiveBytes(request, sizeof request);
            std::string block = c.start;
            while (block.size() < 65536) {
                block += c.repeated;
            }
            try {
                while (written < 2 * most) {
                    written += static_cast<std::size_t>(
                        connection.sendBytes(block.data(), static_cast<int>(block.size())));
                    block = c.repeated;
                    while (block.size() < 65536) {
                        block += c.repeated;
                    }
                }
            } catch (const Poco::Exception&) {
                // The client dropped the connection.
            }
        });
        // A deadline far beyond the bound, which only a fault reaches.
        std::unique_ptr<Connection> session = Connection::open(
            Poco::URI("http://127.0.0.1:" + std::to_string(listener.address().port()) + "/"),
            Qmsy::Outbound::Proxy{}, Poco::Timespan(120, 0));
        Poco::Net::HTTPRequest request = post("x");
        Poco::Net::HTTPResponse response;
        EXPECT_THROW(bodyOf(*session, request, "x", response, ExchangeSteps{}),
                     Poco::DataFormatException)
            << c.label;
        EXPECT_FALSE(session->connected()) << c.label;
        session.reset();
        peer.join();
        EXPECT_LT(written, most) << c.label;
    }
}

// Whether the request went out whole is told before any failure of the exchange: not at all
// when the connection fails, as sent in part when the peer closes it while the request is
// written, as sent whole when the reply never comes.
TEST_F(ExchangeTest, SendingIsToldBeforeTheFailure) {
    int refusing = 0;
    {
        const Poco::Net::ServerSocket gone(Poco::Net::SocketAddress("127.0.0.1", 0));
        refusing = gone.address().port();
    }
    // Accepts one connection and closes it unread.
    Poco::Net::ServerSocket closing(Poco::Net::SocketAddress("127.0.0.1", 0));
    std::thread closer([&closing] { closing.acceptConnection().close(); });
    const DribblingServer silent("", "", BYTE_INTERVAL);
    const struct {
        const char* label;
        int port;
        std::size_t size;
        std::vector<std::string> told;
    } cases[] = {
        {"refused", refusing, 1, {}},
        {"closed", closing.address().port(), 16 * 1024 * 1024, {"sent in part"}},
        {"silent", silent.port(), 1, {"sent"}},
    };
    for (const auto& c : cases) {
        const std::unique_ptr<Connection> session = oneSecondConnection(c.port);
        std::vector<std::string> told;
        ExchangeSteps steps;
        steps.sent = [&](bool whole) { told.push_back(whole ? "sent" : "sent in part"); };
        steps.received = [&](const Poco::Net::HTTPResponse&, int) { told.push_back("received"); };
        const std::string body(c.size, 'b');
        Poco::Net::HTTPRequest request = post(body);
        Poco::Net::HTTPResponse response;
        EXPECT_THROW(bodyOf(*session, request, body, response, steps), Poco::Exception) << c.label;
        EXPECT_EQ(c.told, told) << c.label;
    }
    closer.join();
}

}  // namespace
