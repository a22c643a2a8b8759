// Every way a reply can end, through the real client against scripted peers over HTTP and
// TLS: how the connection ends crossed with how the body is framed, for an entry and for a
// read; and whole replies in their less common forms.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "client/tamber/HvTAPIClient.h"
#include "client/tamber/api/HvTAPIUserInfoRequest.h"
#include "client/tamber/api/HvTAPIUserInfoResponse.h"
#include "net/ReplyReader.h"
#include "tests/support/ScriptedHttpServer.h"
#include "tests/support/ScriptedTransports.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/TrustedAuthority.h"
#include "tests/support/TunnelProxy.h"
#include "tests/tamber/ScheduleTestSupport.h"

namespace {

using Qmsy::API::HvTAPIClient;
using Qmsy::API::HvTAPIUserInfoRequest;
using Qmsy::API::HvTAPIUserInfoResponse;
using Qmsy::Entity::HvTSchUser;
using Qmsy::Entity::HvTUser;
using QmsyTest::occurrences;
using QmsyTest::ScriptedHttpServer;

// The groupware's reply to the schedule add, and to the user information: the first sending's
// and the second's.
const std::string ENTRY_REPLY = R"({"status":"ok","sid":"77"})";
const std::string READ_REPLY = R"({"status":"ok","Name":"A"})";
const std::string SECOND_READ_REPLY = R"({"status":"ok","Name":"B"})";
const char* const UNCERTAIN =
    "[E][test] - USERSID[-1] schcmdentry was sent but not answered: the entry may or may not "
    "have been stored; it is not sent again\n";

std::string hexadecimal(std::size_t number) {
    char digits[24];
    std::snprintf(digits, sizeof digits, "%zx", number);
    return digits;
}

// A status line 200 and a JSON content type, `lines` (each ending in CR LF) and the empty line.
std::string head(const std::string& lines) {
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n" + lines + "\r\n";
}
std::string withLength(const std::string& body, const std::string& length) {
    return head("Content-Length: " + length + "\r\n") + body;
}
std::string chunked(const std::string& chunks) {
    return head("Transfer-Encoding: chunked\r\n") + chunks;
}
std::string chunkOf(const std::string& data) {
    return hexadecimal(data.size()) + "\r\n" + data + "\r\n";
}

// Whether a reply is whole, whatever the end of its connection after it.
enum class Whole {
    ALWAYS,
    // Only when the connection ends cleanly: its end delimits the body.
    AFTER_A_CLEAN_END,
    // Cut, or of a framing that tells no end.
    NEVER,
};

// How a reply carrying `body` is framed.
struct Framing {
    const char* name;
    std::function<std::string(const std::string& body)> reply;
    Whole whole;
};

std::vector<Framing> framings() {
    // A size line that is no chunk size before the whole body in one chunk.
    const auto sized = [](const std::string& size) {
        return [size](const std::string& body) {
            return chunked(size + "\r\n" + body + "\r\n0\r\n\r\n");
        };
    };
    return {
        {"Content-Length",
         [](const std::string& b) { return withLength(b, std::to_string(b.size())); },
         Whole::ALWAYS},
        {"Content-Length, body cut",
         [](const std::string& b) { return withLength(b.substr(0, 10), std::to_string(b.size())); },
         Whole::NEVER},
        {"chunked", [](const std::string& b) { return chunked(chunkOf(b) + "0\r\n\r\n"); },
         Whole::ALWAYS},
        // As a killed server leaves it: {"status":"ok","
        {"chunked, cut inside a chunk",
         [](const std::string& b) {
             return chunked(hexadecimal(b.size()) + "\r\n" + b.substr(0, 16));
         },
         Whole::NEVER},
        {"chunked, without its last chunk",
         [](const std::string& b) { return chunked(chunkOf(b)); }, Whole::NEVER},
        {"close-delimited", [](const std::string& b) { return head("Connection: close\r\n") + b; },
         Whole::AFTER_A_CLEAN_END},
        {"Content-Length not a number", [](const std::string& b) { return withLength(b, "abc"); },
         Whole::NEVER},
        {"Content-Length negative", [](const std::string& b) { return withLength(b, "-5"); },
         Whole::NEVER},
        {"chunk size not a number", sized("zz"), Whole::NEVER},
        {"chunk size negative", sized("-5"), Whole::NEVER},
        {"chunk size 2^64", sized("10000000000000000"), Whole::NEVER},
        {"chunk size of nine digits", sized("100000000"), Whole::NEVER},
        {"Content-Length twice, differing",
         [](const std::string& b) {
             return head("Content-Length: 3\r\nContent-Length: " + std::to_string(b.size()) +
                         "\r\n") +
                    b;
         },
         Whole::NEVER},
        {"another coding before chunked",
         [](const std::string& b) {
             return head("Transfer-Encoding: gzip, chunked\r\n") + chunkOf(b) + "0\r\n\r\n";
         },
         Whole::NEVER},
        {"identity before chunked",
         [](const std::string& b) {
             return head("Transfer-Encoding: identity\r\nTransfer-Encoding: chunked\r\n") +
                    chunkOf(b) + "0\r\n\r\n";
         },
         Whole::NEVER},
    };
}

// How the connection ends after the reply.
struct Ending {
    const char* name;
    bool tls;
    // Plain: closed, else reset. TLS: with the closing alert, else without it.
    bool clean;
};
const Ending ENDINGS[] = {
    {"closed", false, true},
    {"reset", false, false},
    {"TLS with the closing alert", true, true},
    {"TLS closed without the alert", true, false},
};

bool isWhole(const Framing& framing, const Ending& ending) {
    return framing.whole == Whole::ALWAYS ||
           (framing.whole == Whole::AFTER_A_CLEAN_END && ending.clean);
}

ScriptedHttpServer::Step plainStep(const Ending& ending, const std::string& reply) {
    return ending.clean ? ScriptedHttpServer::rawAndClose(reply)
                        : ScriptedHttpServer::rawAndReset(reply);
}

size_t countStarting(const std::vector<std::string>& bodies, const std::string& start) {
    return static_cast<size_t>(std::count_if(bodies.begin(), bodies.end(), [&](const auto& body) {
        return body.compare(0, start.size(), start) == 0;
    }));
}

class HvTAPIClientReplyEndTest : public QmsyTest::TamberTest {
  protected:
    using Bodies = std::function<std::vector<std::string>()>;

    void SetUp() override {
        TamberTest::SetUp();
        clock_.setMillis(QmsyTest::APRIL_15_2024_NOON);
    }

    // A user with a session, so that no login comes first, but who could log in again; who
    // may add schedules.
    static HvTUser sessionUser() {
        HvTUser user;
        user.setLoginId("taro");
        user.setPassword("pw");
        user.setRssId("sid");
        user.setSToken("tok");
        user.setAccessAdd("1");
        user.setOpenPerm("1");
        return user;
    }

    // A schedule add with `settings`, whose peer tells the request bodies it has read: a whole
    // reply is read (the add succeeds with the reply's id); any other is no answer (the add
    // fails with the line that the entry may or may not have been stored). Sent once either
    // way, with no new login.
    void expectEntry(const std::string& label, const std::string& settings, const Bodies& bodies,
                     bool whole) {
        writeIni(settings);
        const size_t before = bodies().size();
        const size_t lines = occurrences(logText(), UNCERTAIN);
        {
            HvTAPIClient client;
            HvTUser user = sessionUser();
            HvTSchUser schedule;
            schedule.setStartDate("20240410");
            schedule.setEndDate("20240410");
            EXPECT_EQ(!whole, client.addSchedule(user, schedule)) << label << ", entry: failed";
            EXPECT_EQ(whole ? "77" : "", schedule.getId()) << label << ", entry";
        }
        std::vector<std::string> sent = bodies();
        sent.erase(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(before));
        EXPECT_EQ(1u, countStarting(sent, "cmd=schcmdentry")) << label << ", entry: sendings";
        EXPECT_EQ(0u, countStarting(sent, "cmd=certify")) << label << ", entry: logins";
        EXPECT_EQ(lines + (whole ? 0 : 1), occurrences(logText(), UNCERTAIN)) << label;
    }

    // A read of the user information: a whole first reply is read; after any other the read
    // is sent once more as it was, and the second reply read.
    void expectRead(const std::string& label, const std::string& settings, const Bodies& bodies,
                    bool whole) {
        writeIni(settings);
        const size_t before = bodies().size();
        {
            HvTAPIClient client;
            HvTUser user = sessionUser();
            HvTAPIUserInfoRequest request;
            HvTAPIUserInfoResponse response;
            client.callAPI(user, request, response,
                           request.buildBody(user.getRssId(), user.getSToken(), "1"), 0);
            EXPECT_EQ("ok", response.getStatus()) << label << ", read";
            EXPECT_EQ(whole ? "A" : "B", response.getName()) << label << ", read";
        }
        std::vector<std::string> sent = bodies();
        sent.erase(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(before));
        ASSERT_EQ(whole ? 1u : 2u, sent.size()) << label << ", read: sendings";
        EXPECT_EQ(sent.front(), sent.back()) << label << ", read";
    }
};

// Each framing of a reply, whole or not, followed by each end of its connection: over HTTP a
// close or a reset, over TLS a close with or without TLS's closing alert (and once through a
// proxy's tunnel). A reply the connection's failure ended is no answer, whatever came of it,
// as is one whose framing tells no end; a body delimited by the connection's close is whole
// only when the connection ended cleanly.
TEST_F(HvTAPIClientReplyEndTest, EveryEndOfEveryFraming) {
    const std::vector<Framing> cases = framings();
    // One peer answers every TLS row, in the order the rows send: an add that succeeds then
    // reads the times of its schedule, a read without an answer is sent once more.
    std::vector<ScriptedHttpServer::Step> tlsSteps;
    const auto addTlsRow = [&](const std::string& entry, const std::string& read, bool whole,
                               ScriptedHttpServer::AfterStep ending) {
        tlsSteps.push_back({entry, ending});
        if (whole) {
            tlsSteps.push_back(ScriptedHttpServer::closingReply(200, R"({"status":"ok"})"));
        }
        tlsSteps.push_back({read, ending});
        if (!whole) {
            tlsSteps.push_back(ScriptedHttpServer::closingReply(200, SECOND_READ_REPLY));
        }
    };
    for (const Framing& framing : cases) {
        for (const Ending& ending : ENDINGS) {
            if (ending.tls) {
                addTlsRow(framing.reply(ENTRY_REPLY), framing.reply(READ_REPLY),
                          isWhole(framing, ending),
                          ending.clean ? ScriptedHttpServer::AfterStep::CLOSE
                                       : ScriptedHttpServer::AfterStep::CLOSE_WITHOUT_ALERT);
            }
        }
    }
    const Framing& cutChunk = cases[3];
    addTlsRow(cutChunk.reply(ENTRY_REPLY), cutChunk.reply(READ_REPLY), false,
              ScriptedHttpServer::AfterStep::CLOSE_WITHOUT_ALERT);
    const QmsyTest::TestCertificates certificates =
        QmsyTest::makeTestCertificates(dir_.file("peer"));
    const QmsyTest::TrustedAuthority trusted(certificates.caFile, "");
    ScriptedHttpServer peer(tlsSteps, certificates.certificateFile, certificates.keyFile);
    const std::string tls = "HOST_URI=https://localhost:" + std::to_string(peer.port());
    const Bodies tlsBodies = [&peer] { return peer.bodies(); };

    for (const Framing& framing : cases) {
        for (const Ending& ending : ENDINGS) {
            const std::string label = std::string(framing.name) + ", " + ending.name;
            const bool whole = isWhole(framing, ending);
            if (ending.tls) {
                expectEntry(label, tls, tlsBodies, whole);
                expectRead(label, tls, tlsBodies, whole);
                continue;
            }
            ScriptedHttpServer entryPeer({plainStep(ending, framing.reply(ENTRY_REPLY))});
            expectEntry(
                label, "HOST_URI=http://127.0.0.1:" + std::to_string(entryPeer.port()),
                [&entryPeer] { return entryPeer.bodies(); }, whole);
            ScriptedHttpServer readPeer({plainStep(ending, framing.reply(READ_REPLY)),
                                         ScriptedHttpServer::reply(200, SECOND_READ_REPLY)});
            expectRead(
                label, "HOST_URI=http://127.0.0.1:" + std::to_string(readPeer.port()),
                [&readPeer] { return readPeer.bodies(); }, whole);
        }
    }

    const QmsyTest::TunnelProxy proxy;
    const std::string tunnelled =
        tls + "\nHV_PROXY_URI=http://127.0.0.1:" + std::to_string(proxy.port());
    const std::string label = std::string(cutChunk.name) + ", TLS without the alert, tunnelled";
    expectEntry(label, tunnelled, tlsBodies, false);
    expectRead(label, tunnelled, tlsBodies, false);
    EXPECT_EQ(3u, proxy.targets().size()) << "the entry, the read and its second sending";
    EXPECT_EQ(tlsSteps.size(), peer.bodies().size()) << "every reply was asked for";
}

// Whole replies in their less common forms are read at the first sending: a body delimited by
// the connection's close, an HTTP/1.0 reply, a reply after interim heads (100 Continue, 102,
// 103), a chunked body with extensions and trailer fields (also with bytes that are not
// ASCII, and sizes with leading zeros). A second request on the same client reads its own
// reply, on the same connection where the first reply left it open.
TEST_F(HvTAPIClientReplyEndTest, WholeRepliesOfEveryFormAreReadInOneSending) {
    const struct {
        const char* name;
        std::function<ScriptedHttpServer::Step(const std::string& body)> step;
        bool keptAlive;
    } cases[] = {
        {"close-delimited",
         [](const std::string& b) {
             return ScriptedHttpServer::rawAndClose(head("Connection: close\r\n") + b);
         },
         false},
        {"HTTP/1.0",
         [](const std::string& b) {
             return ScriptedHttpServer::rawAndClose(
                 "HTTP/1.0 200 OK\r\nContent-Type: "
                 "application/json\r\n\r\n" +
                 b);
         },
         false},
        {"100 Continue first",
         [](const std::string& b) {
             return ScriptedHttpServer::raw("HTTP/1.1 100 Continue\r\n\r\n" +
                                            withLength(b, std::to_string(b.size())));
         },
         true},
        {"chunked with trailers",
         [](const std::string& b) {
             return ScriptedHttpServer::raw(
                 chunked(chunkOf(b.substr(0, 5)) + "4;name=value\r\n" + b.substr(5, 4) + "\r\n" +
                         chunkOf(b.substr(9)) + "0\r\nX-Checksum: 1\r\nX-Served-By: gw2\r\n\r\n"));
         },
         true},
        {"chunked with bytes 0x80 to 0xFF in an extension and a trailer, sizes zero-padded",
         [](const std::string& b) {
             return ScriptedHttpServer::raw(chunked(
                 "000000005;name=\"\xE6\x97\xA5\xFF\"\r\n" + b.substr(0, 5) + "\r\n0" +
                 chunkOf(b.substr(5)) + "0000\r\nX-Name: \xE6\x97\xA5\xE6\x9C\xAC\xFF\r\n\r\n"));
         },
         true},
        {"interim 102 and 103 first",
         [](const std::string& b) {
             return ScriptedHttpServer::raw(
                 "HTTP/1.1 102 Processing\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a.css>\r\n\r\n"
                 "HTTP/1.1 103 Early Hints\r\n\r\n" +
                 withLength(b, std::to_string(b.size())));
         },
         true},
    };
    for (const auto& c : cases) {
        {
            ScriptedHttpServer server({c.step(ENTRY_REPLY)});
            expectEntry(
                c.name, "HOST_URI=http://127.0.0.1:" + std::to_string(server.port()),
                [&server] { return server.bodies(); }, true);
        }
        ScriptedHttpServer server({c.step(READ_REPLY), c.step(SECOND_READ_REPLY)});
        writeIni("HOST_URI=http://127.0.0.1:" + std::to_string(server.port()));
        HvTAPIClient client;
        HvTUser user = sessionUser();
        for (const char* name : {"A", "B"}) {
            HvTAPIUserInfoRequest request;
            HvTAPIUserInfoResponse response;
            client.callAPI(user, request, response,
                           request.buildBody(user.getRssId(), user.getSToken(), "1"), 0);
            EXPECT_EQ(name, response.getName()) << c.name << ": " << response.getErrorMessage();
        }
        EXPECT_EQ(2u, server.bodies().size()) << c.name << ": read in one sending each";
        EXPECT_EQ(c.keptAlive ? 1 : 2, server.connections()) << c.name;
    }
}

// After a reply the client drops with bytes of it unread (its framing cannot be read, or it
// passes the cap) or that the connection's end cut, the read that got it is sent once more (a
// cap is no answer to send again: the read fails), then an add and a read on the same client are
// each answered by their own reply, the add sent once. (That nothing of the dropped reply is
// left for the next request, over every transport, is the exchange's own:
// net.ExchangeTest.EveryRequestReadsItsOwnReply.)
TEST_F(HvTAPIClientReplyEndTest, ADroppedReplyLeavesNothingForTheNextRequest) {
    const std::string oversized(Qmsy::Outbound::MAX_REPLY_BYTES + 100000, ' ');
    const struct {
        const char* name;
        ScriptedHttpServer::Step step;
        bool resent;
    } drops[] = {
        {"Content-Length not a number",
         ScriptedHttpServer::raw(withLength(READ_REPLY + std::string(2000, ' '), "abc")), true},
        {"chunk longer than its size",
         ScriptedHttpServer::raw(chunked("3\r\n" + READ_REPLY + "\r\n0\r\n\r\n")), true},
        {"over the cap",
         ScriptedHttpServer::raw(withLength(oversized, std::to_string(oversized.size()))), false},
        {"cut by the connection's end",
         ScriptedHttpServer::rawAndClose(
             withLength(READ_REPLY.substr(0, 10), std::to_string(READ_REPLY.size()))),
         true},
    };
    for (const auto& drop : drops) {
        const std::string label = drop.name;
        std::vector<ScriptedHttpServer::Step> steps{drop.step};
        if (drop.resent) {
            steps.push_back(ScriptedHttpServer::reply(200, SECOND_READ_REPLY));
        }
        steps.push_back(ScriptedHttpServer::reply(200, ENTRY_REPLY));
        // What the client reads of a schedule it added.
        steps.push_back(ScriptedHttpServer::reply(200, R"({"status":"ok"})"));
        steps.push_back(ScriptedHttpServer::reply(200, R"({"status":"ok","Name":"C"})"));
        const auto server = std::make_unique<ScriptedHttpServer>(steps);
        writeIni("HOST_URI=http://127.0.0.1:" + std::to_string(server->port()));
        try {
            HvTAPIClient client;
            HvTUser user = sessionUser();
            const auto read = [&] {
                HvTAPIUserInfoRequest request;
                HvTAPIUserInfoResponse response;
                client.callAPI(user, request, response,
                               request.buildBody(user.getRssId(), user.getSToken(), "1"), 0);
                return response.getStatus() + " " + response.getName();
            };
            if (drop.resent) {
                EXPECT_EQ("ok B", read()) << label;
            } else {
                EXPECT_THROW(read(), Poco::DataFormatException) << label;
            }
            HvTSchUser schedule;
            schedule.setStartDate("20240410");
            schedule.setEndDate("20240410");
            EXPECT_FALSE(client.addSchedule(user, schedule)) << label << ": the add failed";
            EXPECT_EQ("77", schedule.getId()) << label;
            EXPECT_EQ("ok C", read()) << label;
        } catch (const std::exception& e) {
            ADD_FAILURE() << label << ": " << e.what();
        }
        EXPECT_EQ(1u, countStarting(server->bodies(), "cmd=schcmdentry")) << label;
        EXPECT_EQ(steps.size(), server->bodies().size()) << label;
    }
}

}  // namespace
