// The client on a connection it keeps alive between requests, against a peer that closes
// idle connections sooner than the client stops reusing them: which requests are sent once
// more, and which go on a new connection from the start and are never sent twice.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "client/cybozu/CybozuAPIClient.h"
#include "client/cybozu/entity/CybozuMessage.h"
#include "tests/cybozu/CybozuFixture.h"
#include "tests/cybozu/KeptAlivePeer.h"
#include "tests/support/TextCount.h"

namespace {

using Qmsy::Entity::CybozuSchedule;
using Qmsy::Entity::HvTUser;
using QmsyTest::cybozuUser;
using QmsyTest::InspectedCybozuClient;
using QmsyTest::KeptAlivePeer;
using QmsyTest::occurrences;

// The warning of a request sent once more.
const char* const RESENT_WARNING = "failed on a kept-alive connection before any reply came";

const char* const LOOKUP = "BaseGetUsersByLoginName";

// An event of taro in the synchronisation period of 31 January 2027.
std::shared_ptr<CybozuSchedule> eventOf(const std::string& id, const std::string& type) {
    const auto document = QmsyTest::parseXml(
        R"(<schedule_event id=")" + id + R"(" event_type=")" + type +
        R"(" version="1" plan="P"><members><member><user id="2"/></member></members>)" +
        (type == "repeat"
             ? R"(<repeat_info><condition type="week" start_date="2027-01-04" )"
               R"(end_date="2027-06-28" start_time="09:00:00" end_time="10:00:00" week="1"/>)"
               "</repeat_info>"
             : R"(<when><datetime start="2027-02-10T01:00:00Z" end="2027-02-10T02:00:00Z"/>)"
               "</when>") +
        "</schedule_event>");
    return CybozuSchedule::parse(document->documentElement());
}

// What the peer answers: the user lookup, the schedule writes and the message entry.
std::map<std::string, std::string> answers() {
    const std::string schedule = R"( xmlns:schedule="http://wsdl.qmsy.example/schedule/2008")";
    const std::string event =
        R"(event_type="normal" version="1" plan="P"><when><datetime start="2027-02-10T01:00:00Z" )"
        R"(end="2027-02-10T02:00:00Z"/></when>)";
    const auto emptyReply = [&](const std::string& action) {
        return "<schedule:" + action + "Response" + schedule + "><returns/></schedule:" + action +
               "Response>";
    };
    return {
        {LOOKUP,
         R"(<base:BaseGetUsersByLoginNameResponse xmlns:base="http://wsdl.qmsy.example/base/2008">)"
         R"(<returns><user key="2" login_name="taro"/></returns>)"
         "</base:BaseGetUsersByLoginNameResponse>"},
        {"ScheduleAddEvents",
         "<schedule:ScheduleAddEventsResponse" + schedule +
             R"(><returns><schedule_event id="13" )" + event +
             "</schedule_event></returns></schedule:ScheduleAddEventsResponse>"},
        {"ScheduleModifyEvents",
         "<schedule:ScheduleModifyEventsResponse" + schedule +
             R"(><returns><schedule_event id="10" )" + event +
             "</schedule_event></returns></schedule:ScheduleModifyEventsResponse>"},
        {"ScheduleModifyRepeatEvents",
         "<schedule:ScheduleModifyRepeatEventsResponse" + schedule +
             R"(><returns><result><original id="11" event_type="repeat" version="2"/>)"
             R"(<modified id="14" )" +
             event +
             "</modified></result></returns></schedule:ScheduleModifyRepeatEventsResponse>"},
        {"ScheduleRemoveEvents", emptyReply("ScheduleRemoveEvents")},
        {"ScheduleLeaveEvents", emptyReply("ScheduleLeaveEvents")},
        {"MessageCreateThreads",
         R"(<message:MessageCreateThreadsResponse xmlns:message="http://wsdl.qmsy.example/message/2008">)"
         R"(<returns><thread id="1"/></returns></message:MessageCreateThreadsResponse>)"},
    };
}

// One operation of the client for taro, its action and whether it succeeded.
struct Operation {
    const char* name;
    const char* action;
    std::function<bool(InspectedCybozuClient&, HvTUser&)> run;
};

const Operation LOOKUP_OPERATION = {
    "lookup", LOOKUP,
    [](InspectedCybozuClient& client, HvTUser& user) { return client.authenticate(user); }};

class CybozuAPIClientKeptAliveTest : public QmsyTest::CybozuClientTest {
  protected:
    void SetUp() override {
        CybozuClientTest::SetUp();
        setClock("2027-01-31 12:00:00");
    }

    // A client of `peer` whose first request, a user lookup, has opened the connection it
    // keeps alive.
    std::unique_ptr<InspectedCybozuClient> clientOf(const KeptAlivePeer& peer, HvTUser& taro) {
        writeIni("HOST_URI=http://127.0.0.1:" + std::to_string(peer.port()));
        auto client = std::make_unique<InspectedCybozuClient>();
        EXPECT_TRUE(client->authenticate(taro));
        return client;
    }

    // "<connection> <action>" of each request the peer read.
    static std::vector<std::string> seen(const KeptAlivePeer& peer) {
        std::vector<std::string> requests;
        for (const auto& request : peer.requests()) {
            requests.push_back(std::to_string(request.connection) + " " + request.action);
        }
        return requests;
    }
};

// A read, a change of a whole event, a removal and a leave come to the same when they come
// twice: one that finds its kept-alive connection closed by the peer, by the connection's
// end or by a reset, is sent once more on a new connection and succeeds.
TEST_F(CybozuAPIClientKeptAliveTest, ReadsAndIdempotentWritesAreSentOnceMoreOnANewConnection) {
    const Operation operations[] = {
        LOOKUP_OPERATION,
        {"change", "ScheduleModifyEvents",
         [](InspectedCybozuClient& client, HvTUser& user) {
             auto event = eventOf("10", "normal");
             return client.updateSchedule(user, event, "3", "");
         }},
        {"removal", "ScheduleRemoveEvents",
         [](InspectedCybozuClient& client, HvTUser& user) {
             return client.deleteSchedule(user, eventOf("10", "normal"), "3", "");
         }},
        {"leave", "ScheduleLeaveEvents",
         [](InspectedCybozuClient& client, HvTUser& user) {
             return client.leaveSchedule(user, eventOf("10", "normal"), "3", "");
         }},
    };
    for (const auto ending : {KeptAlivePeer::Ending::CLOSE, KeptAlivePeer::Ending::RESET}) {
        for (const Operation& operation : operations) {
            const std::string what = std::string(operation.name) +
                                     (ending == KeptAlivePeer::Ending::RESET ? ", reset" : "");
            KeptAlivePeer peer(answers());
            HvTUser taro = cybozuUser("taro", "pw");
            const auto client = clientOf(peer, taro);
            const std::size_t before = logText().size();
            peer.closeIdle(ending);

            EXPECT_TRUE(operation.run(*client, taro)) << what;
            EXPECT_EQ((std::vector<std::string>{std::string("1 ") + LOOKUP,
                                                std::string("2 ") + operation.action}),
                      seen(peer))
                << what;
            const std::string log = logText().substr(before);
            if (ending == KeptAlivePeer::Ending::RESET) {
                // The write fails, and the HTTP library connects anew and writes the request
                // again itself, unless the reset comes only once the request is written.
                EXPECT_GE(1u, occurrences(log, RESENT_WARNING)) << what;
                continue;
            }
            EXPECT_EQ(1u, occurrences(log, RESENT_WARNING)) << what;
            EXPECT_NE(std::string::npos,
                      log.find("[W][test] - USERSID[-1] " + std::string(operation.action) + " " +
                               RESENT_WARNING))
                << what;
        }
    }
}

// An addition, a change of some occurrences of a repeating event (stored as an event of its
// own) and a message enter something new: each goes on a new connection, also when the one
// kept alive is still open, so that it never meets one the peer closed meanwhile; and it is
// never sent twice, also when its connection closes without an answer.
TEST_F(CybozuAPIClientKeptAliveTest, EntriesGoOnANewConnectionAndAreSentOnce) {
    const Operation operations[] = {
        {"addition", "ScheduleAddEvents",
         [](InspectedCybozuClient& client, HvTUser& user) {
             auto event = eventOf("-1", "normal");
             return client.addSchedule(user, event) && event->getId() == "13";
         }},
        {"change of one occurrence", "ScheduleModifyRepeatEvents",
         [](InspectedCybozuClient& client, HvTUser& user) {
             auto event = eventOf("11", "repeat");
             return client.updateSchedule(user, event, "1", "20270215") && event->getId() == "14";
         }},
        {"message", "MessageCreateThreads",
         [](InspectedCybozuClient& client, HvTUser& user) {
             auto message = std::make_shared<Qmsy::Entity::CybozuMessage>();
             message->setSubject("S");
             message->addAddressee(user);
             return client.sendMessage(user, message);
         }},
    };
    for (const Operation& operation : operations) {
        const std::string action = operation.action;
        KeptAlivePeer peer(answers());
        HvTUser taro = cybozuUser("taro", "pw");
        const auto client = clientOf(peer, taro);
        peer.closeIdle(KeptAlivePeer::Ending::CLOSE);
        EXPECT_TRUE(operation.run(*client, taro)) << operation.name;
        EXPECT_TRUE(operation.run(*client, taro)) << operation.name << ", on an open connection";
        EXPECT_TRUE(LOOKUP_OPERATION.run(*client, taro)) << operation.name;
        peer.misanswerNext(KeptAlivePeer::Misanswer::CLOSE);
        EXPECT_FALSE(operation.run(*client, taro)) << operation.name << ", not answered";
        EXPECT_EQ(
            (std::vector<std::string>{"1 " + std::string(LOOKUP), "2 " + action, "3 " + action,
                                      "3 " + std::string(LOOKUP), "4 " + action}),
            seen(peer))
            << operation.name;
        EXPECT_EQ(0u, occurrences(logText(), RESENT_WARNING)) << operation.name;
    }
}

// Only a failure on a kept-alive connection before any byte of the reply came is sent again:
// not a reply cut after its first line, nor a failure on a new connection, nor a second
// sending's failure.
TEST_F(CybozuAPIClientKeptAliveTest, OnlyAReusedConnectionThatGaveNoReplyIsTriedAgain) {
    const struct {
        const char* what;
        bool idleClosed;
        KeptAlivePeer::Misanswer misanswer;
        std::vector<std::string> seen;
        std::size_t sentAgain;
    } cases[] = {
        {"the reply cut after its first line",
         false,
         KeptAlivePeer::Misanswer::HEAD_CUT,
         {"1 BaseGetUsersByLoginName", "1 BaseGetUsersByLoginName"},
         0},
        {"the second sending, on a new connection, closed without an answer",
         true,
         KeptAlivePeer::Misanswer::CLOSE,
         {"1 BaseGetUsersByLoginName", "2 BaseGetUsersByLoginName"},
         1},
    };
    for (const auto& c : cases) {
        KeptAlivePeer peer(answers());
        HvTUser taro = cybozuUser("taro", "pw");
        const auto client = clientOf(peer, taro);
        const std::size_t before = logText().size();
        if (c.idleClosed) {
            peer.closeIdle(KeptAlivePeer::Ending::CLOSE);
        }
        peer.misanswerNext(c.misanswer);
        EXPECT_FALSE(client->authenticate(taro)) << c.what;
        EXPECT_EQ(c.seen, seen(peer)) << c.what;
        EXPECT_EQ(c.sentAgain, occurrences(logText().substr(before), RESENT_WARNING)) << c.what;
    }

    // A request on the first connection of a client has nothing to be sent again for.
    const std::size_t before = logText().size();
    KeptAlivePeer peer(answers());
    peer.misanswerNext(KeptAlivePeer::Misanswer::CLOSE);
    writeIni("HOST_URI=http://127.0.0.1:" + std::to_string(peer.port()));
    InspectedCybozuClient client;
    HvTUser taro = cybozuUser("taro", "pw");
    EXPECT_FALSE(client.authenticate(taro));
    EXPECT_EQ(std::vector<std::string>{"1 BaseGetUsersByLoginName"}, seen(peer));
    EXPECT_EQ(0u, occurrences(logText().substr(before), RESENT_WARNING));
}

}  // namespace
