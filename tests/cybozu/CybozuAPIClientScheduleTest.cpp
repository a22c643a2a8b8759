// The schedule reads and writes: their requests, the cache and the removed ids, the
// synchronisation period's test, and what a reply the client cannot use changes.
#include <gtest/gtest.h>

#include <boost/lexical_cast.hpp>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/cybozu/CybozuAPIClient.h"
#include "client/cybozu/api/CybozuAPIScheduleDeleteRequest.h"
#include "client/cybozu/api/CybozuAPIScheduleEntryRequest.h"
#include "client/cybozu/api/CybozuAPIScheduleLeaveRequest.h"
#include "runtime/Ms932.h"
#include "tests/cybozu/CybozuFixture.h"

using Qmsy::toMs932;

namespace {

using Qmsy::Entity::CybozuSchedule;
using Qmsy::Entity::CybozuSchedules;
using QmsyTest::cybozuUser;
using QmsyTest::InspectedCybozuClient;
using QmsyTest::textOf;

using QmsyTest::PARSE_FAILED;
const char* const TARO = R"(<members><member><user id="2"/></member></members>)";

// taro's events: 10 a meeting on 10 February 2027, 11 a weekly series from January to June
// 2027, 12 an all-day event on 1 March 2027.
std::string scheduleSeed() {
    const auto quoted = [](const std::string& xml) {
        std::string text = "\"";
        for (char c : xml) {
            text += c == '"' ? std::string("\\\"") : std::string(1, c);
        }
        return text + "\"";
    };
    const std::string events[] = {
        std::string(R"(<schedule_event id="10" event_type="normal" version="1" plan="会議">)") +
            TARO +
            R"(<when><datetime start="2027-02-10T01:00:00Z" end="2027-02-10T02:00:00Z"/></when>)"
            "</schedule_event>",
        std::string(R"(<schedule_event id="11" event_type="repeat" version="1" plan="週次">)") +
            TARO +
            R"(<repeat_info><condition type="week" start_date="2027-01-04" end_date="2027-06-28")"
            R"( start_time="09:00:00" end_time="10:00:00" week="1"/></repeat_info>)"
            "</schedule_event>",
        std::string(R"(<schedule_event id="12" event_type="normal" version="1" allday="true">)") +
            TARO + R"(<when><date start="2027-03-01" end="2027-03-01"/></when></schedule_event>)",
    };
    std::string list;
    for (const std::string& event : events) {
        list += (list.empty() ? "" : ",") + quoted(event);
    }
    const std::string seed = QmsyTest::CYBOZU_SEED;
    return seed.substr(0, seed.rfind('}')) + ", \"events\": [" + list + "]}";
}

std::shared_ptr<CybozuSchedule> scheduleOf(const std::string& xml) {
    const auto document = QmsyTest::parseXml(xml);
    return CybozuSchedule::parse(document->documentElement());
}

// A new event (id -1) for taro on `day` ("2027-02-20") from 10:00 to 11:00 Japan time.
std::shared_ptr<CybozuSchedule> newEvent(const std::string& day, const std::string& plan) {
    return scheduleOf(R"(<schedule_event id="-1" event_type="normal" version="-1" plan=")" + plan +
                      "\">" + TARO + R"(<when><datetime start=")" + day + R"(T01:00:00Z" end=")" +
                      day + R"(T02:00:00Z"/></when></schedule_event>)");
}

// The content of the request's parameters element as written, without the line breaks and
// indentation between its elements.
std::string parametersOf(Qmsy::API::CybozuAPIBaseRequest& request) {
    request.build();
    const std::string& body = request.getRequestBody();
    const auto start = body.find('>', body.find("<parameters")) + 1;
    const auto end = body.rfind("</parameters>");
    std::string text;
    for (auto at = start; at < end; ++at) {
        if (body[at] == '\n') {
            while (at + 1 < end && (body[at + 1] == ' ' || body[at + 1] == '\t')) {
                ++at;
            }
        } else {
            text += body[at];
        }
    }
    return text;
}

class CybozuScheduleWriteRequestTest : public QmsyTest::CybozuTest {};

TEST_F(CybozuScheduleWriteRequestTest, ActionAndParametersByKindAndDate) {
    writeIni("");
    const auto user = cybozuUser("taro", "pw");
    const auto repeat = scheduleOf(R"(<schedule_event id="11" event_type="repeat"/>)");
    const auto plain = scheduleOf(
        R"(<schedule_event id="10" event_type="normal"><follows><follow id="1"/></follows>)"
        "</schedule_event>");
    const auto fresh = scheduleOf(R"(<schedule_event id="-1" event_type="repeat"/>)");
    using Qmsy::API::CybozuAPIScheduleDeleteRequest;
    using Qmsy::API::CybozuAPIScheduleEntryRequest;
    using Qmsy::API::CybozuAPIScheduleLeaveRequest;
    const struct {
        std::shared_ptr<Qmsy::API::CybozuAPIBaseRequest> request;
        const char* action;
        // Whether it enters something new: an addition, or a change of some occurrences,
        // which Cybozu Office stores as an event of its own.
        bool entersNew;
        // The whole content, or its beginning for a schedule_event. The XML writer puts
        // attributes in the order of their names.
        const char* parameters;
    } cases[] = {
        {std::make_shared<CybozuAPIScheduleDeleteRequest>(user, repeat, "2", "20140305"),
         "ScheduleRemoveEventsFromRepeatEvent", false,
         R"(<operation date="2014-03-05" event_id="11" type="after"/>)"},
        {std::make_shared<CybozuAPIScheduleDeleteRequest>(user, repeat, "1", ""),
         "ScheduleRemoveEventsFromRepeatEvent", false,
         R"(<operation date="" event_id="11" type="this"/>)"},
        {std::make_shared<CybozuAPIScheduleDeleteRequest>(user, repeat, "9", "2014030599"),
         "ScheduleRemoveEventsFromRepeatEvent", false,
         R"(<operation date="2014-03-05" event_id="11" type=""/>)"},
        {std::make_shared<CybozuAPIScheduleDeleteRequest>(user, repeat, "3", "201403"),
         "ScheduleRemoveEventsFromRepeatEvent", false,
         R"(<operation date="2014-03-" event_id="11" type="all"/>)"},
        {std::make_shared<CybozuAPIScheduleDeleteRequest>(user, plain, "2", "20140305"),
         "ScheduleRemoveEvents", false, "<event_id>10</event_id>"},
        {std::make_shared<CybozuAPIScheduleLeaveRequest>(user, repeat, "3", "20140305"),
         "ScheduleLeaveEventsFromRepeatEvent", false,
         R"(<operation date="2014-03-05" event_id="11" type="all"/>)"},
        {std::make_shared<CybozuAPIScheduleLeaveRequest>(user, plain, "1", "20140305"),
         "ScheduleLeaveEvents", false, "<event_id>10</event_id>"},
        {std::make_shared<CybozuAPIScheduleEntryRequest>(user, fresh, "3", ""), "ScheduleAddEvents",
         true, R"(<schedule_event allday="false" event_type="repeat" id="-1")"},
        {std::make_shared<CybozuAPIScheduleEntryRequest>(user, plain, "2", "20140305"),
         "ScheduleModifyEvents", false,
         R"(<schedule_event allday="false" event_type="normal" id="10")"},
        {std::make_shared<CybozuAPIScheduleEntryRequest>(user, repeat, "2", "20140305"),
         "ScheduleModifyRepeatEvents", true,
         R"(<operation date="2014-03-05" type="after"><schedule_event allday="false" event_type="repeat" id="11")"},
        {std::make_shared<CybozuAPIScheduleEntryRequest>(user, repeat, "3", ""),
         "ScheduleModifyRepeatEvents", false,
         R"(<operation date="" type="all"><schedule_event allday="false" event_type="repeat" id="11")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.action, c.request->actionName()) << c.parameters;
        EXPECT_EQ(c.entersNew, c.request->entersNew()) << c.parameters;
        EXPECT_EQ(1, c.request->apiType()) << c.parameters;
        const std::string parameters = parametersOf(*c.request);
        if (std::string(c.parameters).find("schedule_event") == std::string::npos) {
            EXPECT_EQ(c.parameters, parameters);
        } else {
            EXPECT_EQ(0u, parameters.find(c.parameters)) << parameters;
            EXPECT_EQ(std::string::npos, parameters.find("follow")) << parameters;
        }
    }
    EXPECT_THROW(CybozuAPIScheduleDeleteRequest(user, repeat, "1", "20140"), std::out_of_range);
    EXPECT_THROW(CybozuAPIScheduleEntryRequest(user, repeat, "1", "2"), std::out_of_range);
}

class CybozuAPIClientScheduleTest : public QmsyTest::CybozuTransportTest {
  protected:
    void SetUp() override {
        CybozuTransportTest::SetUp();
        setClock("2027-01-31 12:00:00");
    }
    // The parameters element of the last request, as the stand-in logged it.
    std::string lastParameters() const { return textOf(lastRequest(), "parameters"); }
};

TEST_P(CybozuAPIClientScheduleTest, ReadsOfAPeriodAndByIdsKeepTheCache) {
    useStandin("", scheduleSeed());
    InspectedCybozuClient client;
    const auto taro = cybozuUser("taro", "taro &<pass>");

    // The fields of the period are sent as they are held, whatever their zone.
    iCal::CICalendarDateTime start(2027, 2, 1, 9, 0, 0);
    start.timezone.tzid = "Asia/Tokyo";
    const iCal::CICalendarDateTime end(2027, 2, 28, 23, 59, 59);
    CybozuSchedules period;
    ASSERT_TRUE(client.getSchedules(period, taro, start, end));
    EXPECT_EQ("<parameters end=\"2027-02-28T23:59:59Z\" start=\"2027-02-01T09:00:00Z\" />",
              lastParameters());
    EXPECT_EQ((std::set<std::string>{"10", "11"}), [&] {
        std::set<std::string> ids;
        for (const auto& entry : period.getSchedules()) {
            ids.insert(entry.first);
        }
        return ids;
    }());
    EXPECT_NE(std::string::npos,
              logText().find("USERSID[-1] " + toMs932("=> 20270201T090000 → 20270228T235959")));
    ASSERT_NE(nullptr, client.getCachedSchedule("11"));
    EXPECT_NE(period.getSchedules().at("11"), client.getCachedSchedule("11")) << "a copy";

    // Cached ids are answered from the cache, the others in one request.
    CybozuSchedules byId;
    clearRequestLog();
    ASSERT_TRUE(client.getSchedulesById(byId, taro, {"99", "12", "10", "11"}));
    EXPECT_EQ("<parameters><event_id>12</event_id><event_id>99</event_id></parameters>",
              lastParameters());
    EXPECT_EQ(3u, byId.getSchedules().size());
    clearRequestLog();
    CybozuSchedules again;
    ASSERT_TRUE(client.getSchedulesById(again, taro, {"10", "12"}));
    EXPECT_EQ(2u, again.getSchedules().size());
    EXPECT_TRUE(actions().empty());

    // Ids removed as a whole are not asked for; a cached one is still answered.
    client.uncacheSchedule("11", "3");
    client.uncacheSchedule("12", "3");
    client.cacheSchedule(byId.getSchedules().at("12"));
    CybozuSchedules removed;
    ASSERT_TRUE(client.getSchedulesById(removed, taro, {"11", "12"}));
    EXPECT_EQ(std::set<std::string>{"12"}, [&] {
        std::set<std::string> ids;
        for (const auto& entry : removed.getSchedules()) {
            ids.insert(entry.first);
        }
        return ids;
    }());
    CybozuSchedules none;
    ASSERT_TRUE(client.getSchedulesById(none, taro, {}));
    EXPECT_TRUE(actions().empty());
    EXPECT_NE(std::string::npos, logText().find("USERSID[-1] => \n"));
    EXPECT_LE(3u, [&] {
        size_t n = 0;
        const std::string log = logText();
        const std::string cached = toMs932("個人スケジュール情報取得が成功(キャッシュ)");
        for (auto at = log.find(cached); at != std::string::npos; at = log.find(cached, at + 1)) {
            ++n;
        }
        return n;
    }());

    // One id: the cache first, else the server, also for an id removed as a whole.
    std::shared_ptr<CybozuSchedule> one;
    ASSERT_TRUE(client.getSchedule(one, taro, "11"));
    EXPECT_EQ("週次", one->getPlan());
    EXPECT_EQ(std::vector<std::string>{"ScheduleGetEventsById"}, actions());
    std::shared_ptr<CybozuSchedule> missing;
    EXPECT_FALSE(client.getSchedule(missing, taro, "99"));
    EXPECT_EQ(nullptr, missing);
    EXPECT_NE(std::string::npos,
              logText().find(toMs932("個人スケジュール情報取得が失敗\\n") + PARSE_FAILED));
}

TEST_P(CybozuAPIClientScheduleTest, WritesKeepTheCacheInStep) {
    useStandin("", scheduleSeed());
    InspectedCybozuClient client;
    const auto taro = cybozuUser("taro", "taro &<pass>");

    auto added = newEvent("2027-02-20", "新規");
    ASSERT_TRUE(client.addSchedule(taro, added));
    EXPECT_EQ("13", added->getId());
    EXPECT_EQ("新規", client.getCachedSchedule("13")->getPlan());

    added->setPlan("変更");
    ASSERT_TRUE(client.updateSchedule(taro, added, "3", ""));
    EXPECT_EQ("ScheduleModifyEvents", actions().back());
    EXPECT_EQ("2", added->getVersion());
    EXPECT_EQ("変更", client.getCachedSchedule("13")->getPlan());

    // One occurrence of the series becomes an event of its own: both are cached.
    CybozuSchedules read;
    ASSERT_TRUE(client.getSchedulesById(read, taro, {"11"}));
    auto series = read.getSchedules().at("11");
    series->setPlan("一回だけ");
    ASSERT_TRUE(client.updateSchedule(taro, series, "1", "20270301"));
    EXPECT_EQ("ScheduleModifyRepeatEvents", actions().back());
    EXPECT_EQ("14", series->getId());
    EXPECT_EQ("normal", series->getEventType());
    EXPECT_EQ("一回だけ", client.getCachedSchedule("14")->getPlan());
    EXPECT_EQ("週次", client.getCachedSchedule("11")->getPlan());
    EXPECT_EQ(1u, client.getCachedSchedule("11")->getRepeatInfo()->getExclusiveDatetimes().size());

    // The whole series: before and after carry one id, one entry is kept.
    auto whole = client.getCachedSchedule("11");
    whole->setPlan("全体");
    ASSERT_TRUE(client.updateSchedule(taro, whole, "3", "20270301"));
    EXPECT_EQ("11", whole->getId());
    EXPECT_EQ("全体", client.getCachedSchedule("11")->getPlan());

    // Occurrences from a date on leave the cache but not the reads by id.
    ASSERT_TRUE(client.deleteSchedule(taro, whole, "2", "20270305"));
    EXPECT_EQ("ScheduleRemoveEventsFromRepeatEvent", actions().back());
    EXPECT_EQ(
        R"(<parameters><operation date="2027-03-05" event_id="11" type="after" /></parameters>)",
        lastParameters());
    EXPECT_EQ(nullptr, client.getCachedSchedule("11"));
    EXPECT_FALSE(client.isRemovedSchedule("11"));

    // A whole event removed is never asked for again.
    auto meeting = client.getCachedSchedule("13");
    ASSERT_TRUE(client.deleteSchedule(taro, meeting, "3", ""));
    EXPECT_EQ("<parameters><event_id>13</event_id></parameters>", lastParameters());
    EXPECT_TRUE(client.isRemovedSchedule("13"));
    clearRequestLog();
    CybozuSchedules gone;
    ASSERT_TRUE(client.getSchedulesById(gone, taro, {"13"}));
    EXPECT_TRUE(gone.getSchedules().empty());
    EXPECT_TRUE(actions().empty());

    // Leaving an occurrence outside the period is sent when the event meets the period.
    CybozuSchedules allDay;
    ASSERT_TRUE(client.getSchedulesById(allDay, taro, {"12"}));
    ASSERT_TRUE(client.leaveSchedule(taro, allDay.getSchedules().at("12"), "1", "20300101"));
    EXPECT_EQ("ScheduleLeaveEvents", actions().back());
    EXPECT_EQ(nullptr, client.getCachedSchedule("12"));
    EXPECT_FALSE(client.isRemovedSchedule("12"));
}

// A write answered "ok" with an event that has no id the server gave (none, an empty one, or
// that of an event never stored) is a failed write: nothing is cached and the caller keeps
// its schedule. An update of an event without such an id is refused unsent, so that it never
// becomes a second addition.
TEST_P(CybozuAPIClientScheduleTest, EventsWithoutAnIdAreNeverTakenForStored) {
    useStandin("", scheduleSeed());
    InspectedCybozuClient client;
    const auto taro = cybozuUser("taro", "taro &<pass>");
    const std::string addFailed = toMs932("スケジュール情報登録API問い合わせが失敗\\n");
    const std::string updateFailed = toMs932("スケジュール情報更新API問い合わせが失敗\\n");

    const struct {
        std::vector<std::string> eventId;  // the fault's members
        const char* shown;
    } answers[] = {{{}, "\"\""}, {{"--event-id", ""}, "\"\""}, {{"--event-id", "-1"}, "\"-1\""}};
    for (const auto& answer : answers) {
        std::vector<std::string> fault = {"event-id", "--count", "1"};
        fault.insert(fault.end(), answer.eventId.begin(), answer.eventId.end());

        auto added = newEvent("2027-02-20", "新規");
        const auto given = added;
        addFault(fault);
        clearRequestLog();
        size_t before = logText().size();
        EXPECT_FALSE(client.addSchedule(taro, added)) << answer.shown;
        EXPECT_EQ(std::vector<std::string>{"ScheduleAddEvents"}, actions()) << answer.shown;
        EXPECT_EQ(given, added) << answer.shown;
        EXPECT_EQ("-1", added->getId()) << answer.shown;
        EXPECT_NE(std::string::npos,
                  logText().substr(before).find(
                      "[E][test] - USERSID[-1] " + addFailed +
                      "Cybozu Office answered \"ok\" with an event without an id (" + answer.shown +
                      "): taken as not written\n"))
            << answer.shown;
        for (const char* id : {"", "-1"}) {
            EXPECT_EQ(nullptr, client.getCachedSchedule(id)) << answer.shown;
        }
        EXPECT_EQ(std::string::npos, logText().substr(before).find(
                                         toMs932("スケジュール情報登録API問い合わせが成功")));

        // The event never confirmed is not sent again as an update (an addition).
        clearRequestLog();
        before = logText().size();
        EXPECT_FALSE(client.updateSchedule(taro, added, "3", "")) << answer.shown;
        EXPECT_TRUE(actions().empty()) << answer.shown;
        EXPECT_NE(std::string::npos,
                  logText().substr(before).find(
                      "[E][test] - USERSID[-1] " + updateFailed +
                      "the event has no id Cybozu Office gave (\"-1\"): not sent\n"))
            << answer.shown;
    }
    // Cybozu Office did store each addition: the outcome was unknown, not a failure of its own.
    CybozuSchedules stored;
    ASSERT_TRUE(client.getSchedulesById(stored, taro, {"13", "14", "15"}));
    EXPECT_EQ(3u, stored.getSchedules().size());

    // A change read back without an id: the caller keeps its schedule, the cached copy (which
    // the change made stale) is dropped, and the next read fetches the event as stored.
    auto meeting = client.getCachedSchedule("13");
    meeting->setPlan("変更");
    addFault({"event-id", "--count", "1", "--event-id", "-1"});
    EXPECT_FALSE(client.updateSchedule(taro, meeting, "3", ""));
    EXPECT_EQ("13", meeting->getId());
    EXPECT_EQ(nullptr, client.getCachedSchedule("13"));
    EXPECT_EQ(nullptr, client.getCachedSchedule("-1"));
    std::shared_ptr<CybozuSchedule> again;
    ASSERT_TRUE(client.getSchedule(again, taro, "13"));
    EXPECT_EQ("変更", again->getPlan());

    // So is a repeat change whose modified event comes back without one.
    CybozuSchedules read;
    ASSERT_TRUE(client.getSchedulesById(read, taro, {"11"}));
    auto series = read.getSchedules().at("11");
    series->setPlan("一回だけ");
    clearRequestLog();
    addFault({"event-id", "--count", "1", "--event-id", ""});
    EXPECT_FALSE(client.updateSchedule(taro, series, "1", "20270301"));
    EXPECT_EQ(std::vector<std::string>{"ScheduleModifyRepeatEvents"}, actions());
    EXPECT_EQ("11", series->getId());
    EXPECT_EQ(nullptr, client.getCachedSchedule("11"));
    EXPECT_EQ(nullptr, client.getCachedSchedule(""));
    ASSERT_TRUE(client.getSchedule(again, taro, "11"));
    EXPECT_EQ(1u, again->getRepeatInfo()->getExclusiveDatetimes().size());

    // An event whose id is empty is refused unsent too.
    auto unnamed = newEvent("2027-02-22", "名無し");
    unnamed->setId("");
    clearRequestLog();
    EXPECT_FALSE(client.updateSchedule(taro, unnamed, "3", ""));
    EXPECT_TRUE(actions().empty());
    EXPECT_NE(
        std::string::npos,
        logText().find(updateFailed + "the event has no id Cybozu Office gave (\"\"): not sent"));
}

CYBOZU_BOTH_TRANSPORTS(CybozuAPIClientScheduleTest);

class CybozuAPIClientScheduleEdgeTest : public QmsyTest::CybozuClientTest {
  protected:
    void SetUp() override {
        CybozuClientTest::SetUp();
        setClock("2027-01-31 12:00:00");
        useStandin(QmsyTest::Transport::HTTP, "", scheduleSeed());
    }
    // A reply of `action` holding `content` under the body.
    static std::string reply(const std::string& action, const std::string& content) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap:Envelope "
               "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><schedule:" +
               action + "Response xmlns:schedule=\"urn:s\">" + content + "</schedule:" + action +
               "Response></soap:Body></soap:Envelope>";
    }
    // The log from `from` on.
    std::string logSince(size_t from) const { return logText().substr(from); }
};

TEST_F(CybozuAPIClientScheduleEdgeTest, RepliesWithOddContent) {
    InspectedCybozuClient client;
    const auto taro = cybozuUser("taro", "taro &<pass>");
    addFault({"raw", "--count", "1", "--body",
              reply("ScheduleGetEventsById",
                    R"(<returns>text<!-- note --><other id="1"/><schedule_event id="10" plan="a"/>)"
                    R"(<schedule_event id="10" plan="b"/></returns>)")});
    CybozuSchedules twice;
    ASSERT_TRUE(client.getSchedulesById(twice, taro, {"10"}));
    ASSERT_EQ(1u, twice.getSchedules().size());
    EXPECT_EQ("a", twice.getSchedules().at("10")->getPlan()) << "the list keeps the first";
    EXPECT_EQ("b", client.getCachedSchedule("10")->getPlan()) << "the cache the last";

    addFault(
        {"raw", "--count", "1", "--body", reply("ScheduleGetEvents", "<returns><x/></returns>")});
    CybozuSchedules empty;
    EXPECT_TRUE(
        client.getSchedules(empty, taro, iCal::CICalendarDateTime(), iCal::CICalendarDateTime()));
    EXPECT_TRUE(empty.getSchedules().empty());

    addFault({"raw", "--count", "1", "--body", reply("ScheduleGetEvents", "<nothing/>")});
    EXPECT_FALSE(
        client.getSchedules(empty, taro, iCal::CICalendarDateTime(), iCal::CICalendarDateTime()));
    EXPECT_NE(std::string::npos,
              logText().find(toMs932("個人スケジュール情報取得が失敗\\n") + PARSE_FAILED));
}

TEST_F(CybozuAPIClientScheduleEdgeTest, WritesOutsideThePeriodSendNothing) {
    InspectedCybozuClient client;
    const auto taro = cybozuUser("taro", "taro &<pass>");
    auto later = newEvent("2030-01-10", "後");
    const auto inside = scheduleOf(
        R"(<schedule_event id="10" event_type="normal"><when><date start="2027-02-01" end="2027-02-01"/></when></schedule_event>)");
    const auto outside = scheduleOf(
        R"(<schedule_event id="13" event_type="normal"><when><date start="2030-02-01" end="2030-02-01"/></when></schedule_event>)");
    client.cacheSchedule(inside);
    clearRequestLog();
    const size_t before = logText().size();

    EXPECT_TRUE(client.addSchedule(taro, later));
    EXPECT_EQ("-1", later->getId());
    auto copy = inside;
    EXPECT_TRUE(client.updateSchedule(taro, copy, "1", "20300101"));
    EXPECT_TRUE(client.updateSchedule(taro, later, "3", "20270201"));
    EXPECT_TRUE(client.deleteSchedule(taro, inside, "2", "20261201"));
    EXPECT_TRUE(client.deleteSchedule(taro, outside, "3", "20270201"));
    EXPECT_TRUE(client.leaveSchedule(taro, outside, "1", "20270201"));
    EXPECT_TRUE(actions().empty());
    EXPECT_NE(nullptr, client.getCachedSchedule("10"));
    EXPECT_FALSE(client.isRemovedSchedule("13"));

    const std::string log = logSince(before);
    for (const char* warning :
         {"同期範囲外のスケジュール登録です", "同期範囲外のスケジュール一部更新です",
          "同期範囲外のスケジュール更新です", "同期範囲外のスケジュール一部削除です",
          "同期範囲外のスケジュール削除です", "同期範囲外のスケジュール削除(離脱)です"}) {
        EXPECT_NE(std::string::npos, log.find("[W][test] - USERSID[-1] " + toMs932(warning)))
            << warning;
    }
    EXPECT_EQ(std::string::npos, log.find("[E]"));
    EXPECT_EQ(std::string::npos, log.find("requestBody"));

    // A date that is no number, or too short for its form, passes to the caller.
    EXPECT_THROW(client.updateSchedule(taro, copy, "1", "2027-02-01"), boost::bad_lexical_cast);
    EXPECT_THROW(client.deleteSchedule(taro, inside, "2", ""), boost::bad_lexical_cast);
    EXPECT_THROW(client.deleteSchedule(taro, inside, "3", "2027"), std::out_of_range);
    EXPECT_TRUE(actions().empty());
}

// A year before 1000 keeps its four digits in the compact forms, so that the event's days
// still read as numbers: the update of the whole event is found outside the period.
TEST_F(CybozuAPIClientScheduleEdgeTest, EventOfTheYear999) {
    InspectedCybozuClient client;
    const auto taro = cybozuUser("taro", "taro &<pass>");
    addFault({"raw", "--count", "1", "--body",
              reply("ScheduleGetEventsById",
                    R"(<returns><schedule_event id="20" event_type="normal" version="1">)"
                    R"(<when><datetime start="0999-05-10T00:00:00Z" end="0999-05-10T01:00:00Z"/>)"
                    R"(<date start="0999-05-10" end="0999-05-11"/></when>)"
                    R"(</schedule_event></returns>)")});
    std::shared_ptr<CybozuSchedule> ancient;
    ASSERT_TRUE(client.getSchedule(ancient, taro, "20"));
    EXPECT_EQ("09990510T090000", ancient->getDatetimes().front()->getStart());
    EXPECT_EQ("09990510", ancient->getDates().front()->getStart());
    EXPECT_EQ("09990511", ancient->getDates().front()->getEnd());

    clearRequestLog();
    const size_t before = logSince(0).size();
    EXPECT_TRUE(client.updateSchedule(taro, ancient, "3", ""));
    EXPECT_TRUE(actions().empty());
    EXPECT_NE(std::string::npos,
              logSince(before).find(toMs932("同期範囲外のスケジュール更新です")));

    // Written back whole.
    ancient->getDates().front()->setEnd("00010101");
    EXPECT_EQ("00010101", ancient->getDates().front()->getEnd());
    Poco::AutoPtr<Poco::XML::Document> document = new Poco::XML::Document;
    EXPECT_NE(std::string::npos, QmsyTest::writeXml(ancient->toElement(*document, true))
                                     .find(R"(<date end="0001-01-01" start="0999-05-10"/>)"));
}

TEST_F(CybozuAPIClientScheduleEdgeTest, FailedWritesChangeNothing) {
    InspectedCybozuClient client;
    const auto taro = cybozuUser("taro", "taro &<pass>");
    CybozuSchedules read;
    ASSERT_TRUE(client.getSchedulesById(read, taro, {"10", "11"}));
    auto meeting = read.getSchedules().at("10");
    meeting->setPlan("変えたい");

    addFault({"fault", "--count", "1", "--code", "30003", "--diagnosis", "書けません"});
    const auto before = meeting;
    EXPECT_FALSE(client.updateSchedule(taro, meeting, "3", ""));
    EXPECT_EQ(before, meeting);
    EXPECT_EQ("会議", client.getCachedSchedule("10")->getPlan());
    EXPECT_NE(
        std::string::npos,
        logText().find(toMs932("スケジュール情報更新API問い合わせが失敗\\n30003: 書けません")));

    auto series = read.getSchedules().at("11");
    addFault({"raw", "--count", "1", "--body",
              reply("ScheduleModifyRepeatEvents",
                    R"(<returns><result><modified id="11" plan="x"/></result></returns>)")});
    EXPECT_FALSE(client.updateSchedule(taro, series, "1", "20270301"));
    EXPECT_EQ("週次", series->getPlan());
    EXPECT_EQ("週次", client.getCachedSchedule("11")->getPlan());
    EXPECT_NE(std::string::npos,
              logText().find(toMs932("スケジュール情報更新API問い合わせが失敗\\n") + PARSE_FAILED));

    addFault({"malformed", "--count", "1"});
    EXPECT_FALSE(client.deleteSchedule(taro, series, "3", ""));
    EXPECT_NE(nullptr, client.getCachedSchedule("11"));
    EXPECT_FALSE(client.isRemovedSchedule("11"));
}

}  // namespace
