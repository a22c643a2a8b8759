// What the client makes of a reply by how it ended, against scripted peers over HTTP: a whole
// reply is read; after one that is none, an entry is not sent again and says it may or may not
// have been stored, and a read goes once more. (Which replies are whole, over every transport and
// whatever ends their connection, is the exchange's own:
// net.ExchangeTest.OnlyAWholeReplyIsAnAnswer.)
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
    return {
        {"Content-Length",
         [](const std::string& b) { return withLength(b, std::to_string(b.size())); },
         Whole::ALWAYS},
        {"Content-Length, body cut",
         [](const std::string& b) { return withLength(b.substr(0, 10), std::to_string(b.size())); },
         Whole::NEVER},
        // As a killed server leaves it: {"status":"ok","
        {"chunked, cut inside a chunk",
         [](const std::string& b) {
             return chunked(hexadecimal(b.size()) + "\r\n" + b.substr(0, 16));
         },
         Whole::NEVER},
        {"close-delimited", [](const std::string& b) { return head("Connection: close\r\n") + b; },
         Whole::AFTER_A_CLEAN_END},
    };
}

// How the peer ends the connection after the reply.
struct ConnectionEnd {
    const char* name;
    ScriptedHttpServer::AfterStep after;
    // A close, not a failure: only such an end delimits a body.
    bool clean;
};
const ConnectionEnd CONNECTION_ENDS[] = {
    {"closed", ScriptedHttpServer::AfterStep::CLOSE, true},
    {"reset", ScriptedHttpServer::AfterStep::RESET, false},
};

bool isWhole(const Framing& framing, const ConnectionEnd& end) {
    return framing.whole == Whole::ALWAYS ||
           (framing.whole == Whole::AFTER_A_CLEAN_END && end.clean);
}

size_t countStarting(const std::vector<std::string>& bodies, const std::string& start) {
    return static_cast<size_t>(std::count_if(bodies.begin(), bodies.end(), [&](const auto& body) {
        return body.compare(0, start.size(), start) == 0;
    }));
}

class HvTAPIClientReplyEndTest : public QmsyTest::TamberTest {
  protected:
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

    // A schedule add against `peer`: a whole reply is read (the add succeeds with the reply's
    // id); any other is no answer (the add fails with the line that the entry may or may not
    // have been stored). Sent once either way, with no new login.
    void expectEntry(const std::string& label, const ScriptedHttpServer& peer, bool whole) {
        writeIni("HOST_URI=http://127.0.0.1:" + std::to_string(peer.port()));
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
        const std::vector<std::string> sent = peer.bodies();
        EXPECT_EQ(1u, countStarting(sent, "cmd=schcmdentry")) << label << ", entry: sendings";
        EXPECT_EQ(0u, countStarting(sent, "cmd=certify")) << label << ", entry: logins";
        EXPECT_EQ(lines + (whole ? 0 : 1), occurrences(logText(), UNCERTAIN)) << label;
    }

    // A read of the user information against `peer`: a whole first reply is read; after any
    // other the read is sent once more as it was, and the second reply read.
    void expectRead(const std::string& label, const ScriptedHttpServer& peer, bool whole) {
        writeIni("HOST_URI=http://127.0.0.1:" + std::to_string(peer.port()));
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
        const std::vector<std::string> sent = peer.bodies();
        ASSERT_EQ(whole ? 1u : 2u, sent.size()) << label << ", read: sendings";
        EXPECT_EQ(sent.front(), sent.back()) << label << ", read";
    }
};

// A reply whole by its framing, one the connection's end cut, and one delimited by the
// connection's end, each followed by a close or a reset: a whole reply answers the entry and
// the read at their first sending; after any other (a cut reply, or a body to the connection's
// end that a reset ended) the entry is not sent again and fails with the line that it may or may
// not have been stored, and the read is sent once more, without a new login either way.
TEST_F(HvTAPIClientReplyEndTest, AnEntryWithoutAWholeReplyIsSentOnceAndAReadOnceMore) {
    for (const Framing& framing : framings()) {
        for (const ConnectionEnd& end : CONNECTION_ENDS) {
            const std::string label = std::string(framing.name) + ", " + end.name;
            const bool whole = isWhole(framing, end);
            try {
                const ScriptedHttpServer entryPeer({{framing.reply(ENTRY_REPLY), end.after}});
                expectEntry(label, entryPeer, whole);
                const ScriptedHttpServer readPeer(
                    {{framing.reply(READ_REPLY), end.after},
                     ScriptedHttpServer::reply(200, SECOND_READ_REPLY)});
                expectRead(label, readPeer, whole);
            } catch (const std::exception& e) {
                ADD_FAILURE() << label << ": " << e.what();
            }
        }
    }
}

// After a reply the client drops with bytes of it unread, the read that got it is sent once
// more when the reply's framing tells no end, and fails when the reply passes the cap (no answer
// to send again); then an add and a read on the same client are each answered by their own
// reply, the add sent once. (That nothing of the dropped reply is left for the next request,
// whatever the reply and over every transport, is the exchange's own:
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
        {"over the cap",
         ScriptedHttpServer::raw(withLength(oversized, std::to_string(oversized.size()))), false},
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
