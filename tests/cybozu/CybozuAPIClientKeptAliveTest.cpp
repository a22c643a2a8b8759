// The client on a connection it keeps alive between requests, against a peer that closes
// idle connections sooner than the client stops reusing them: which requests are sent once
// more, and which go on a new connection from the start and are never sent twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "client/cybozu/CybozuAPIClient.h"
#include "client/cybozu/api/CybozuAPIBaseResponse.h"
#include "client/cybozu/entity/CybozuMessage.h"
#include "runtime/Exception.h"
#include "tests/cybozu/CybozuFixture.h"
#include "tests/support/ScriptedHttpServer.h"
#include "tests/support/ScriptedTransports.h"
#include "tests/support/TextCount.h"

namespace {

using Qmsy::Entity::CybozuSchedule;
using Qmsy::Entity::HvTUser;
using QmsyTest::cybozuUser;
using QmsyTest::InspectedCybozuClient;
using QmsyTest::occurrences;
using QmsyTest::ScriptedHttpServer;
using QmsyTest::SoapAnswers;
using AfterStep = ScriptedHttpServer::AfterStep;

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

// The operations whose request enters something new: an addition, a change of some occurrences
// of a repeating event (stored as an event of its own) and a message. Each succeeds only with
// what the peer's answer gives.
std::vector<Operation> entryOperations() {
    return {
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
}

class CybozuAPIClientKeptAliveTest : public QmsyTest::CybozuClientTest {
  protected:
    void SetUp() override {
        CybozuClientTest::SetUp();
        setClock("2027-01-31 12:00:00");
    }

    // A client of `peer` whose first request, a user lookup, has opened the connection it
    // keeps alive.
    std::unique_ptr<InspectedCybozuClient> clientOf(const ScriptedHttpServer& peer, HvTUser& taro) {
        writeIni("HOST_URI=http://127.0.0.1:" + std::to_string(peer.port()));
        auto client = std::make_unique<InspectedCybozuClient>();
        EXPECT_TRUE(client->authenticate(taro));
        return client;
    }

    // "<connection> <action>" of each request the peer read.
    static std::vector<std::string> seen(const ScriptedHttpServer& peer) {
        std::vector<std::string> requests;
        for (const auto& request : peer.requests()) {
            requests.push_back(std::to_string(request.connection) + " " + request.field("action"));
        }
        return requests;
    }
};

// A read, a change of a whole event, a removal and a leave come to the same when they come
// twice. The peer ends the kept-alive connection (by the connection's end, a reset, the page 408
// and a close, or blank bytes and a close): while it was idle, the request goes on a new
// connection at once and is sent once; as the request comes, before any byte of its reply, it is
// sent once more on a new connection, with a warning line. Either way it succeeds.
TEST_F(CybozuAPIClientKeptAliveTest, ReadsAndIdempotentWritesGoOnANewConnectionWhenTheirsEnded) {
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
    // As load balancers answer a request that comes on a connection they found idle too long.
    const std::string timeOutPage =
        "HTTP/1.0 408 Request Time-out\r\nConnection: close\r\nContent-Type: text/html\r\n\r\n"
        "<html><body><h1>408 Request Time-out</h1></body></html>\n";
    const struct {
        const char* how;
        bool whileIdle;
        ScriptedHttpServer::Step step;
    } ends[] = {
        {"closed while idle", true, ScriptedHttpServer::close()},
        {"reset while idle", true, {std::string(), AfterStep::RESET}},
        {"closed as it came", false, ScriptedHttpServer::close()},
        {"reset as it came", false, {std::string(), AfterStep::RESET}},
        {"answered 408 as it came", false, {timeOutPage, AfterStep::CLOSE}},
        {"blank bytes and a close as it came", false, {"\r\n", AfterStep::CLOSE}},
    };
    for (const auto& end : ends) {
        for (const Operation& operation : operations) {
            const std::string what = std::string(operation.name) + ", " + end.how;
            try {
                SoapAnswers soap(answers());
                ScriptedHttpServer peer(soap.responder());
                HvTUser taro = cybozuUser("taro", "pw");
                const auto client = clientOf(peer, taro);
                const std::size_t before = logText().size();
                if (end.whileIdle) {
                    EXPECT_TRUE(peer.actOnIdle(end.step)) << what;
                } else {
                    soap.takeNext(end.step);
                }

                EXPECT_TRUE(operation.run(*client, taro)) << what;
                std::vector<std::string> expected{std::string("1 ") + LOOKUP};
                if (!end.whileIdle) {
                    expected.push_back(std::string("1 ") + operation.action);
                }
                expected.push_back(std::string("2 ") + operation.action);
                EXPECT_EQ(expected, seen(peer)) << what;
                const std::string log = logText().substr(before);
                EXPECT_EQ(end.whileIdle ? 0u : 1u, occurrences(log, RESENT_WARNING)) << what;
                if (!end.whileIdle) {
                    EXPECT_NE(std::string::npos,
                              log.find("[W][test] - USERSID[-1] " + std::string(operation.action) +
                                       " " + RESENT_WARNING))
                        << what;
                }
            } catch (const std::exception& e) {
                ADD_FAILURE() << what << ": " << e.what();
            }
        }
    }
}

// An addition, a change of some occurrences of a repeating event (stored as an event of its
// own) and a message enter something new: each goes on a new connection, also when the one
// kept alive is still open, so that it never meets one the peer closed meanwhile; and it is
// never sent twice, also when its connection closes without an answer.
TEST_F(CybozuAPIClientKeptAliveTest, EntriesGoOnANewConnectionAndAreSentOnce) {
    for (const Operation& operation : entryOperations()) {
        const std::string action = operation.action;
        try {
            SoapAnswers soap(answers());
            ScriptedHttpServer peer(soap.responder());
            HvTUser taro = cybozuUser("taro", "pw");
            const auto client = clientOf(peer, taro);
            EXPECT_TRUE(peer.closeIdle(AfterStep::CLOSE)) << operation.name;
            EXPECT_TRUE(operation.run(*client, taro)) << operation.name;
            EXPECT_TRUE(operation.run(*client, taro))
                << operation.name << ", on an open connection";
            EXPECT_TRUE(LOOKUP_OPERATION.run(*client, taro)) << operation.name;
            soap.takeNext(ScriptedHttpServer::close());
            EXPECT_FALSE(operation.run(*client, taro)) << operation.name << ", not answered";
            EXPECT_EQ(
                (std::vector<std::string>{"1 " + std::string(LOOKUP), "2 " + action, "3 " + action,
                                          "3 " + std::string(LOOKUP), "4 " + action}),
                seen(peer))
                << operation.name;
            EXPECT_EQ(0u, occurrences(logText(), RESENT_WARNING)) << operation.name;
            EXPECT_EQ(1u,
                      occurrences(logText(), "[E][test] - USERSID[-1] " + action +
                                                 " was sent but not answered: the entry may or "
                                                 "may not have been stored; it is not sent again"))
                << operation.name;
        } catch (const std::exception& e) {
            ADD_FAILURE() << operation.name << ": " << e.what();
        }
    }
}

// An entry that went out whole and was answered by anything but Cybozu Office's own answer (a
// gateway's or a web server's error page, a page with status 200 that is no SOAP envelope) may or
// may not have been stored: the operation fails (for a status other than 200 by the client's
// exception) with the error line that says so, once, and the entry is not sent again. A SOAP
// fault is Cybozu Office's refusal, and success its acceptance: no such line.
TEST_F(CybozuAPIClientKeptAliveTest, AnEntryAnsweredByAnotherThanCybozuOfficeMayHaveBeenStored) {
    const auto page = [](const std::string& status) {
        const std::string html = "<html><head><title>" + status + "</title></head><body><h1>" +
                                 status + "</h1></body></html>\n";
        return "HTTP/1.1 " + status +
               "\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(html.size()) +
               "\r\nConnection: close\r\n\r\n" + html;
    };
    const std::string fault =
        "<soap:Fault><soap:Code><soap:Value>soap:Receiver</soap:Value></soap:Code><soap:Reason>"
        "<soap:Text>busy</soap:Text></soap:Reason><soap:Detail><code>30000</code>"
        "<diagnosis>busy</diagnosis></soap:Detail></soap:Fault>";
    const struct {
        const char* name;
        // What takes the entry instead of its answer; no bytes: none does.
        ScriptedHttpServer::Step step;
        // What Cybozu Office answers in the SOAP body instead of success; empty: success.
        std::string body;
        // A status other than 200, which the operation throws as Qmsy::Exception.
        bool thrown;
        bool uncertain;
    } replies[] = {
        {"a gateway's 504", {page("504 Gateway Time-out"), AfterStep::CLOSE}, "", true, true},
        {"a gateway's 502", {page("502 Bad Gateway"), AfterStep::CLOSE}, "", true, true},
        {"a 503", {page("503 Service Unavailable"), AfterStep::CLOSE}, "", true, true},
        {"a page with status 200", {page("200 OK"), AfterStep::CLOSE}, "", false, true},
        {"a SOAP fault", {}, fault, false, false},
        {"success", {}, "", false, false},
    };
    for (const Operation& operation : entryOperations()) {
        for (const auto& reply : replies) {
            const std::string what = std::string(operation.name) + ", " + reply.name;
            try {
                SoapAnswers soap(answers());
                ScriptedHttpServer peer(soap.responder());
                HvTUser taro = cybozuUser("taro", "pw");
                const auto client = clientOf(peer, taro);
                const std::size_t before = logText().size();
                if (!reply.step.bytes.empty()) {
                    soap.takeNext(reply.step);
                }
                if (!reply.body.empty()) {
                    soap.answer(operation.action, reply.body);
                }
                bool succeeded = false;
                try {
                    succeeded = operation.run(*client, taro);
                    EXPECT_FALSE(reply.thrown) << what << ": nothing thrown";
                } catch (const Qmsy::Exception& e) {
                    EXPECT_TRUE(reply.thrown) << what << ": " << e.what();
                }
                EXPECT_EQ(reply.step.bytes.empty() && reply.body.empty(), succeeded) << what;
                EXPECT_EQ((std::vector<std::string>{"1 " + std::string(LOOKUP),
                                                    "2 " + std::string(operation.action)}),
                          seen(peer))
                    << what;
                const std::string log = logText().substr(before);
                EXPECT_EQ(
                    reply.uncertain ? 1u : 0u,
                    occurrences(log, "[E][test] - USERSID[-1] " + std::string(operation.action) +
                                         " was sent but not answered: the entry may or may "
                                         "not have been stored; it is not sent again"))
                    << what << ", the log: " << log;
                EXPECT_EQ(0u, occurrences(log, RESENT_WARNING)) << what;
            } catch (const std::exception& e) {
                ADD_FAILURE() << what << ": " << e.what();
            }
        }
    }
}

// A whole event's removal, or a leave of its last member, whose first sending the peer carried
// out (the event went with it), the answer lost as the peer closed the kept-alive connection,
// is sent once more and finds the event gone: that is done (a warning line, the event no longer
// cached and, for the removal, counted as removed). On a first sending the same fault is a
// failure.
TEST_F(CybozuAPIClientKeptAliveTest, ARemovalOrALeaveSentAgainThatFindsItsEventGoneIsDone) {
    const std::string unknownEvent =
        "<soap:Fault><soap:Code><soap:Value>soap:Sender</soap:Value></soap:Code><soap:Reason>"
        "<soap:Text>unknown event</soap:Text></soap:Reason><soap:Detail><code>20003</code>"
        "<diagnosis>unknown event</diagnosis></soap:Detail></soap:Fault>";
    const struct {
        const char* name;
        const char* action;
        std::function<bool(InspectedCybozuClient&, HvTUser&,
                           const std::shared_ptr<CybozuSchedule>&)>
            run;
        const char* gone;
        bool countedRemoved;
    } operations[] = {
        {"removal", "ScheduleRemoveEvents",
         [](InspectedCybozuClient& client, HvTUser& user,
            const std::shared_ptr<CybozuSchedule>& event) {
             return client.deleteSchedule(user, event, "3", "");
         },
         "[W][test] - USERSID[-1] Cybozu Office does not know the event \"10\" when the removal "
         "is sent a second time: the first sending removed it",
         true},
        {"leave", "ScheduleLeaveEvents",
         [](InspectedCybozuClient& client, HvTUser& user,
            const std::shared_ptr<CybozuSchedule>& event) {
             return client.leaveSchedule(user, event, "3", "");
         },
         "[W][test] - USERSID[-1] Cybozu Office does not know the event \"10\" when the leave "
         "is sent a second time: the first sending took the user out, and the event went with "
         "its last member",
         true},
    };
    for (const auto& operation : operations) {
        for (const bool answerLost : {true, false}) {
            const std::string what =
                std::string(operation.name) + (answerLost ? ", sent again" : ", sent once");
            SoapAnswers soap(answers());
            ScriptedHttpServer peer(soap.responder());
            HvTUser taro = cybozuUser("taro", "pw");
            const auto client = clientOf(peer, taro);
            const auto event = eventOf("10", "normal");
            client->cacheSchedule(event);
            const std::size_t before = logText().size();
            soap.answer(operation.action, unknownEvent);
            if (answerLost) {
                soap.takeNext(ScriptedHttpServer::close());
            }
            EXPECT_EQ(answerLost, operation.run(*client, taro, event)) << what;
            const std::string log = logText().substr(before);
            EXPECT_EQ(answerLost ? 1u : 0u, occurrences(log, operation.gone)) << what << log;
            EXPECT_EQ(answerLost && operation.countedRemoved, client->isRemovedSchedule("10"))
                << what;
            EXPECT_EQ(answerLost, client->getCachedSchedule("10") == nullptr) << what;
            EXPECT_EQ(answerLost ? 3u : 2u, peer.requests().size()) << what;
        }
    }
}

// Only a failure on a kept-alive connection before any byte of the reply came is sent again:
// not a reply cut after its first line, nor a failure on a new connection, nor a second
// sending's failure.
TEST_F(CybozuAPIClientKeptAliveTest, OnlyAReusedConnectionThatGaveNoReplyIsTriedAgain) {
    const struct {
        const char* what;
        bool idleClosed;
        // What takes the lookup's sendings instead of their answer.
        std::vector<ScriptedHttpServer::Step> misanswers;
        std::vector<std::string> seen;
        std::size_t sentAgain;
    } cases[] = {
        {"the reply cut after its first line",
         false,
         {ScriptedHttpServer::rawAndClose("HTTP/1.1 200 OK\r\n")},
         {"1 BaseGetUsersByLoginName", "1 BaseGetUsersByLoginName"},
         0},
        {"a new connection, after the idle one was closed, closed without an answer",
         true,
         {ScriptedHttpServer::close()},
         {"1 BaseGetUsersByLoginName", "2 BaseGetUsersByLoginName"},
         0},
        {"the second sending, on a new connection, closed without an answer",
         false,
         {ScriptedHttpServer::close(), ScriptedHttpServer::close()},
         {"1 BaseGetUsersByLoginName", "1 BaseGetUsersByLoginName", "2 BaseGetUsersByLoginName"},
         1},
    };
    for (const auto& c : cases) {
        SoapAnswers soap(answers());
        ScriptedHttpServer peer(soap.responder());
        HvTUser taro = cybozuUser("taro", "pw");
        const auto client = clientOf(peer, taro);
        const std::size_t before = logText().size();
        if (c.idleClosed) {
            EXPECT_TRUE(peer.closeIdle(AfterStep::CLOSE)) << c.what;
        }
        for (const ScriptedHttpServer::Step& misanswer : c.misanswers) {
            soap.takeNext(misanswer);
        }
        EXPECT_FALSE(client->authenticate(taro)) << c.what;
        EXPECT_EQ(c.seen, seen(peer)) << c.what;
        EXPECT_EQ(c.sentAgain, occurrences(logText().substr(before), RESENT_WARNING)) << c.what;
    }

    // A request on the first connection of a client has nothing to be sent again for.
    const std::size_t before = logText().size();
    SoapAnswers soap(answers());
    ScriptedHttpServer peer(soap.responder());
    soap.takeNext(ScriptedHttpServer::close());
    writeIni("HOST_URI=http://127.0.0.1:" + std::to_string(peer.port()));
    InspectedCybozuClient client;
    HvTUser taro = cybozuUser("taro", "pw");
    EXPECT_FALSE(client.authenticate(taro));
    EXPECT_EQ(std::vector<std::string>{"1 BaseGetUsersByLoginName"}, seen(peer));
    EXPECT_EQ(0u, occurrences(logText().substr(before), RESENT_WARNING));
}

// After a reply the client drops with bytes of it unread (a status other than 200 with a body,
// which it leaves unread, a framing it cannot read, a reply over its cap) or that the
// connection's end cut, the lookup that got it fails; an addition and a lookup on the same
// client after it are each answered by their own reply, the addition sent once. (That nothing
// of the dropped reply is left for the next request, over every transport, is the exchange's
// own: net.ExchangeTest.EveryRequestReadsItsOwnReply.)
TEST_F(CybozuAPIClientKeptAliveTest, ADroppedReplyLeavesNothingForTheNextRequest) {
    const std::map<std::string, std::string> answered = answers();
    const auto envelope = [](const std::string& body) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<soap:Envelope "
               "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>" +
               body + "</soap:Body></soap:Envelope>";
    };
    const auto reply = [](const std::string& status, const std::string& length,
                          const std::string& body) {
        return "HTTP/1.1 " + status +
               "\r\nContent-Type: application/soap+xml\r\nContent-Length: " + length + "\r\n\r\n" +
               body;
    };
    const std::string fault = envelope(
        "<soap:Fault><soap:Code><soap:Value>soap:Receiver</soap:Value></soap:Code><soap:Reason>"
        "<soap:Text>busy</soap:Text></soap:Reason><soap:Detail><code>30000</code><diagnosis>" +
        std::string(4000, 'd') + "</diagnosis></soap:Detail></soap:Fault>");
    const std::string lookup = envelope(answered.at(LOOKUP));
    const std::string oversized(Qmsy::API::CybozuAPIBaseResponse::MAX_REPLY_BYTES + 100000, ' ');
    const struct {
        const char* name;
        ScriptedHttpServer::Step step;
    } drops[] = {
        {"500 with a fault", ScriptedHttpServer::raw(reply("500 Internal Server Error",
                                                           std::to_string(fault.size()), fault))},
        {"Content-Length not a number", ScriptedHttpServer::raw(reply("200 OK", "abc", lookup))},
        {"over the cap",
         ScriptedHttpServer::raw(reply("200 OK", std::to_string(oversized.size()), oversized))},
        {"cut by the connection's end",
         ScriptedHttpServer::rawAndClose(
             reply("200 OK", std::to_string(lookup.size()), lookup.substr(0, 100)))},
    };
    for (const auto& drop : drops) {
        const std::string label = drop.name;
        const std::vector<ScriptedHttpServer::Step> steps{
            drop.step,
            ScriptedHttpServer::raw(
                reply("200 OK", std::to_string(envelope(answered.at("ScheduleAddEvents")).size()),
                      envelope(answered.at("ScheduleAddEvents")))),
            ScriptedHttpServer::raw(reply("200 OK", std::to_string(lookup.size()), lookup))};
        const auto server = std::make_unique<ScriptedHttpServer>(steps);
        writeIni("HOST_URI=http://127.0.0.1:" + std::to_string(server->port()));
        InspectedCybozuClient client;
        HvTUser taro = cybozuUser("taro", "pw");
        try {
            EXPECT_FALSE(client.authenticate(taro)) << label;
        } catch (const Qmsy::Exception&) {
            // The status other than 200 passes to the caller.
        }
        auto event = eventOf("-1", "normal");
        EXPECT_TRUE(client.addSchedule(taro, event)) << label;
        EXPECT_EQ("13", event->getId()) << label;
        EXPECT_TRUE(client.authenticate(taro)) << label;
        const std::vector<std::string> bodies = server->bodies();
        EXPECT_EQ(3u, bodies.size()) << label;
        EXPECT_EQ(1, std::count_if(bodies.begin(), bodies.end(),
                                   [](const std::string& body) {
                                       return body.find("ScheduleAddEvents") != std::string::npos;
                                   }))
            << label;
    }
}

}  // namespace
