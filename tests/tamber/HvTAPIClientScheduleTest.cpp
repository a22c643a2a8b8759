/*
 * Tests the client's schedule reads against a seeded server and a scripted HTTP server: reads by
 * id, the handling of each kind of failing reply, creation and update times, cutting a period into
 * list views, personal and dump listings, and repeat expansion. A personal listing sends batches
 * of at most 30 commands, with the general settings first when the user lacks them. It then reads
 * the listed ids in one request and sends the views again for deletion dates. The results are
 * checked against the request log, the logged lines and the seed tool's own occurrence
 * computation, which the client's repeat and deletion dates must match.
 */
#include <Poco/Exception.h>

#include <cerrno>

#include "client/tamber/HvTAPIClient.h"
#include "client/tamber/api/HvTAPIException.h"
#include "client/tamber/api/HvTAPISchUserInfoRequest.h"
#include "client/tamber/api/HvTAPISchUserInfoResponse.h"
#include "runtime/Ms932.h"
#include "tests/support/ScriptedHttpServer.h"
#include "tests/tamber/ScheduleTestSupport.h"
#include "tests/tamber/TamberFixture.h"

using Qmsy::toMs932;

namespace {

using iCal::CICalendarDateTime;
using Qmsy::API::DateProcList;
using Qmsy::API::HvTAPIClient;
using Qmsy::API::HvTAPIException;
using Qmsy::Entity::HvTSchedules;
using Qmsy::Entity::HvTSchUser;
using Qmsy::Entity::HvTUser;
using QmsyTest::day;
using QmsyTest::joined;
using QmsyTest::keys;
using QmsyTest::occurrences;
using QmsyTest::ScriptedHttpServer;

// Collects the text of each element of a JSON array into an ordered set, so the tool's dates can
// be compared with the client's sets of date strings.
std::set<std::string> texts(const picojson::value& array) {
    std::set<std::string> result;
    for (const picojson::value& value : array.get<picojson::array>()) {
        result.insert(value.to_str());
    }
    return result;
}

// The number of the first "(N msec)" after `line` in `text`; -1 when there is none.
int elapsedAfter(const std::string& text, const std::string& line) {
    // Example: for the line "X" and the text "X (42 msec)\n", the digits start two characters
    // after the line, end at " msec)", and 42 is returned; "X (4a msec)" gives -1.
    const size_t at = text.find(line + " (");
    if (at == std::string::npos) {
        return -1;
    }
    const size_t digits = at + line.size() + 2;
    const size_t end = text.find(" msec)\n", digits);
    const std::string number = text.substr(digits, end - digits);
    // Also -1 when no " msec)" follows, since substr then takes the rest of the text.
    const bool whole = !number.empty() && end != std::string::npos &&
                       number.find_first_not_of("0123456789") == std::string::npos;
    return whole ? std::stoi(number) : -1;
}

// Exposes the protected cache so a test can compare it with what a listing returned.
class CachedClient : public HvTAPIClient {
  public:
    using HvTAPIClient::getScheduleCache;
};

class HvTAPIClientScheduleTest : public QmsyTest::StandinClientTest {
  protected:
    // taro's schedules of April to June 2024 of every kind, with deleted occurrences; one that
    // the list shows and the read refuses; a daily series from 2000 to 2099.
    static constexpr const char* SCHEDULES = R"("schedules": [
  {"id": "101", "entry": "taro", "participants": ["taro", "admin"], "startdate": "20240410",
   "starttime": "10:00", "endtime": "11:30", "detail": "定例会議"},
  {"id": "102", "entry": "taro", "startdate": "20240412", "enddate": "20240416", "allday": true},
  {"id": "103", "entry": "taro", "startdate": "20240101", "enddate": "20241231", "repeat": "w",
   "interval": "1", "everyweekday": "1000000", "deleted": ["20240408", "20240506"]},
  {"id": "104", "entry": "taro", "startdate": "20240301", "enddate": "20240630", "repeat": "d",
   "interval": "2", "deleted": ["20240402"]},
  {"id": "105", "entry": "taro", "startdate": "20240131", "enddate": "20241231", "repeat": "m",
   "interval": "1"},
  {"id": "106", "entry": "taro", "startdate": "20240101", "enddate": "20241231", "repeat": "m",
   "interval": "1", "everyweekday": "0000100", "everyweek": "9"},
  {"id": "107", "entry": "taro", "startdate": "20240402", "enddate": "20240520", "repeat": "r",
   "dates": ["20240402", "20240520"]},
  {"id": "108", "entry": "taro", "startdate": "20240403",
   "refError": {"errorno": -110, "errormessage": "no"}},
  {"id": "109", "entry": "taro", "startdate": "20000101", "enddate": "20991231", "repeat": "d",
   "interval": "1", "deleted": ["20240415"]},
  {"id": "200", "entry": "admin", "startdate": "20240410", "public_level": "secret"}],
  "scheduleSettings": {"taro": {"unit": "15", "openperm": "0", "accessadd": "0"}})";

    // settingsLines passes extra client settings through, as "API_WAIT=20" below.
    void useSchedules(const std::string& settingsLines = std::string()) {
        useStandin(QmsyTest::standardSeed(SCHEDULES), settingsLines);
    }

    std::vector<std::string> scheduleRequests() const {
        return QmsyTest::scheduleRequests(requestLog());
    }

    // The stand-in's own dates of each schedule from `first` to `last`: "rule" (the repeat
    // rule's) and "listed" (the occurrences it lists).
    picojson::object standinOccurrences(const std::string& first, const std::string& last) const {
        // Runs the seed tool's occurrence command over this test's state directory and parses its
        // JSON, which holds one object per schedule id.
        picojson::value value;
        const std::string output =
            QmsyTest::seedTool({"occurrences", "--dir", stateDir(), "--from", first, "--to", last});
        EXPECT_TRUE(picojson::parse(value, output).empty()) << output;
        return value.get<picojson::object>();
    }
};

TEST_P(HvTAPIClientScheduleTest, RecordsByIdInOneRequest) {
    // With API_WAIT=20, each request records a pause of 20, which takePauses reports.
    useSchedules("API_WAIT=20");
    HvTAPIClient client;
    HvTUser user = QmsyTest::seededUser("taro");

    const auto one = client.getSchUsers(user, {"101"});
    ASSERT_EQ("[101]", keys(one));
    const HvTSchUser& meeting = one.at("101");
    EXPECT_EQ("定例会議", meeting.getDetail());
    EXPECT_EQ("10:00", meeting.getStartTime());
    // The participants taro and admin appear as groupware ids; the session test below shows 1 for
    // admin and 2 for taro.
    EXPECT_EQ((std::set<std::string>{"1", "2"}), meeting.pids);
    EXPECT_EQ("1", meeting.getAccessMod());

    // 999 and 1000 are unknown and 200 is secret, so only 103 comes back; the ids are sent in text
    // order, "1000" before "103".
    const auto several = client.getSchUsers(user, {"999", "103", "1000", "200"});
    EXPECT_EQ("[103]", keys(several)) << "unknown (-10008) and secret (-110) ones are left out";
    EXPECT_EQ(
        (std::vector<std::string>{"schref 101", "schref 1000,schref 103,schref 200,schref 999"}),
        scheduleRequests());
    EXPECT_EQ((std::vector<int32_t>{20, 20, 20}), takePauses()) << "the login and both reads";

    // Occurrence dates are kept to the synchronisation period, however long the series runs.
    const HvTSchUser decades = client.getSchUsers(user, {"109"}).at("109");
    const CICalendarDateTime begin = client.getPeriodBegin();
    const CICalendarDateTime end = client.getPeriodEnd();
    // The daily series runs from 2000 to 2099, yet it yields one date per day of the period, from
    // the period's first day to its last.
    EXPECT_EQ(static_cast<size_t>(end.getDaysSinceEpoch() - begin.getDaysSinceEpoch() + 1),
              decades.repeatDates.size());
    EXPECT_EQ(begin.toText(), *decades.repeatDates.begin());
    EXPECT_EQ(end.toText(), *decades.repeatDates.rbegin());

    const std::string text = logText();
    // Each of the three reads writes its opening, success and closing lines.
    EXPECT_EQ(3u, occurrences(text, "[D][test] - USERSID[-1] " +
                                        toMs932("▼スケジュール詳細情報取得API問い合わせ開始\n")));
    EXPECT_EQ(3u, occurrences(text, "USERSID[-1] " +
                                        toMs932("スケジュール詳細情報取得API問い合わせが成功\n")));
    EXPECT_EQ(3u, occurrences(text, "USERSID[-1] " +
                                        toMs932("▲スケジュール詳細情報取得API問い合わせ終了\n")));
}

TEST_P(HvTAPIClientScheduleTest, AFailedReadThrowsAfterItsErrorLine) {
    useSchedules();
    HvTAPIClient client;
    HvTUser user = QmsyTest::seededUser("taro");
    const struct {
        std::vector<std::string> fault;
        bool plain;
        std::string errorText;
    } cases[] = {
        {{"ng", "--cmd", "schref", "--errorno", "-2", "--errormessage", "a<br>b"},
         true,
         toMs932("エラーコード -2：a<br>b")},
        {{"ng", "--cmd", "multicmd", "--errorno", "-3", "--errormessage", "c<br>d"},
         false,
         toMs932("エラーコード -3：cd")},
        {{"root_ng", "--errorno", "-4", "--errormessage", "e"},
         false,
         toMs932("エラーコード -4：e")},
        {{"status", "--cmd", "multicmd"}, false, ""},
        {{"refuse"}, false, toMs932("認証エラー")},
        {{"raw", "--cmd", "multicmd", "--body", "{"}, false, "syntax error at line 1 near: "},
    };
    for (const auto& c : cases) {
        std::vector<std::string> fault = c.fault;
        fault.insert(fault.end(), {"--count", "1"});
        addFault(fault);
        // The refuse case also needs a fault that expires the session.
        if (c.fault.front() == "refuse") {
            addFault({"expire", "--count", "1"});
        }
        try {
            client.getSchUsers(
                user, c.plain ? std::set<std::string>{"101"} : std::set<std::string>{"101", "103"});
            ADD_FAILURE() << c.fault.front() << ": no exception";
        } catch (const HvTAPIException& e) {
            EXPECT_EQ("HvTAPIClient::getSchUsers api failed", e.message()) << c.fault.front();
            EXPECT_EQ(0, e.code());
        }
        EXPECT_NE(std::string::npos,
                  logText().find("[E][test] - USERSID[-1] " +
                                 toMs932("スケジュール詳細情報取得API問い合わせが失敗\\n") +
                                 c.errorText + "\n"))
            << c.fault.front();
        // Clears the faults so each case sees only its own.
        QmsyTest::seedTool({"faults", "--clear", "--dir", stateDir()});
    }
    const std::string text = logText();
    // A failed read writes neither the success line nor the closing line.
    EXPECT_EQ(0u, occurrences(text, toMs932("スケジュール詳細情報取得API問い合わせが成功")));
    EXPECT_EQ(0u, occurrences(text, toMs932("▲スケジュール詳細情報取得API問い合わせ終了")));
}

TEST_P(HvTAPIClientScheduleTest, CreationAndUpdateTimes) {
    useSchedules();
    HvTAPIClient client;
    HvTUser user = QmsyTest::seededUser("taro");
    HvTSchUser schedule;
    schedule.setId("101");
    schedule.setDetail("kept");
    // Returns 0 on success and fills only the two times; other fields such as the detail keep
    // their values.
    EXPECT_EQ(0, client.getScheduleCreTimeAndUpdTime(user, schedule));
    EXPECT_EQ("2024-01-01 09:00:00", schedule.getCreTime());
    EXPECT_EQ("2024-01-01 09:00:00", schedule.getUpdTime());
    EXPECT_EQ("kept", schedule.getDetail());

    // A reply without updtime leaves the update time empty.
    addFault(
        {"raw", "--cmd", "schref", "--count", "1", "--body", R"({"status":"ok","cretime":"c2"})"});
    EXPECT_EQ(0, client.getScheduleCreTimeAndUpdTime(user, schedule));
    EXPECT_EQ("c2", schedule.getCreTime());
    EXPECT_EQ("", schedule.getUpdTime());

    HvTSchUser unknown;
    unknown.setId("999");
    unknown.setUpdTime("u");
    // For an unknown schedule the call returns 1 and keeps the update time; the log shows a
    // success, then a failure line with no text.
    EXPECT_EQ(1, client.getScheduleCreTimeAndUpdTime(user, unknown));
    EXPECT_EQ("u", unknown.getUpdTime());

    // An "ng" answer also returns 1; the exception is logged at debug level after the failure
    // line.
    addFault({"ng", "--cmd", "schref", "--count", "1", "--errorno", "-2", "--errormessage", "x"});
    EXPECT_EQ(1, client.getScheduleCreTimeAndUpdTime(user, unknown));
    EXPECT_EQ("u", unknown.getUpdTime());

    const std::string text = logText();
    EXPECT_NE(std::string::npos,
              text.find("USERSID[-1] " + toMs932("▼スケジュール作成日と更新日取得開始（ID=999）")));
    EXPECT_EQ(3u, occurrences(text, toMs932("(作成日と更新日)が成功")));
    EXPECT_NE(
        std::string::npos,
        text.find("[D][test] - USERSID[-1] " +
                  toMs932("スケジュール詳細情報取得API問い合わせ(作成日と更新日)が失敗\\n\n")))
        << "the unavailable schedule: success, then failure with no text";
    const size_t failure = text.find(toMs932("が失敗\\nエラーコード -2：x\n"));
    ASSERT_NE(std::string::npos, failure);
    EXPECT_NE(std::string::npos, text.find("[D][test] - ERROR[Halvern's API Exception: "
                                           "HvTAPIClient::getScheduleCreTimeAndUpdTime failed]\n",
                                           failure));
    // One closing line for each of the four calls.
    EXPECT_EQ(4u, occurrences(text, toMs932("▲スケジュール作成日と更新日取得終了")));
}

TEST(HvTAPIClientScheduleSplitTest, PeriodCutIntoViews) {
    // Renders each view as date/proc, with the views joined by spaces.
    const auto views = [](const CICalendarDateTime& begin, const CICalendarDateTime& end) {
        std::string text;
        for (const auto& [date, proc] : HvTAPIClient::toDateProcList(begin, end)) {
            text += (text.empty() ? "" : " ") + date + "/" + proc;
        }
        return text;
    };
    // 20240401 to 20240731 is 122 days: eight two-week views cover 112, and the 10 days left
    // become one week view and 3 single days.
    EXPECT_EQ(
        "20240401/2w 20240415/2w 20240429/2w 20240513/2w 20240527/2w 20240610/2w 20240624/2w "
        "20240708/2w 20240722/w 20240729/d 20240730/d 20240731/d",
        views(day("20240401"), day("20240731")));
    // 20 days: one two-week view, then the 6 days left, too few for a week, go one by one.
    EXPECT_EQ("20240401/2w 20240415/d 20240416/d 20240417/d 20240418/d 20240419/d 20240420/d",
              views(day("20240401"), day("20240420")));
    EXPECT_EQ("20240229/d", views(day("20240229"), day("20240229")));
    // An end before the begin gives no views.
    EXPECT_EQ("", views(day("20240402"), day("20240401")));
    // 8 days across a year end: one week view, then one day.
    EXPECT_EQ("20231225/w 20240101/d", views(day("20231225"), day("20240101")));

    // The time of day plays no part: two ends read on either side of midnight keep the
    // last day.
    CICalendarDateTime lateBegin(2024, 4, 1, 23, 59, 59);
    CICalendarDateTime earlyEnd(2024, 4, 7, 0, 0, 0);
    EXPECT_EQ("20240401/w", views(lateBegin, earlyEnd));
}

TEST_P(HvTAPIClientScheduleTest, PersonalSchedulesOfAPeriod) {
    useSchedules();
    CachedClient client;
    HvTUser user = QmsyTest::seededUser("taro");
    // Logs in first, so the listing starts on an existing session.
    ASSERT_FALSE(client.authenticate(user));
    HvTSchedules schedules;
    EXPECT_FALSE(client.getPersonalSchedules(schedules, user, day("20240401"), day("20240630")));

    EXPECT_EQ("[101][102][103][104][105][106][107][109]", keys(schedules.schedules))
        << "108 is listed but not readable; 200 is not taro's";
    // 107 repeats on listed dates and is not counted among the repeated ids.
    EXPECT_EQ("103 104 105 106 109", joined(schedules.repeatedScheduleIds));
    // The minimum start and maximum end come from 109, beyond the period.
    EXPECT_EQ("20000101", schedules.getStartDateMin());
    EXPECT_EQ("20991231", schedules.getEndDateMax());
    EXPECT_EQ("0", schedules.getAccessAdd());
    EXPECT_EQ("0", user.getAccessAdd());
    EXPECT_EQ("15", user.getUnit());
    EXPECT_EQ("0", user.getOpenPerm());

    // The deleted dates each series has within April to June; the monthly series 105 and 106 have
    // none.
    const std::map<std::string, std::string> deleted = {
        {"103", "20240408 20240506"}, {"104", "20240402"}, {"105", ""}, {"106", ""},
        {"109", "20240415"},
    };
    const picojson::object standin = standinOccurrences("20240401", "20240630");
    for (const auto& [id, dates] : deleted) {
        const HvTSchUser& record = schedules.schedules.at(id);
        EXPECT_EQ(dates, joined(record.deleteDates)) << id;
        EXPECT_EQ(record.deleteDates, record.serverDeleteDates) << id;
        EXPECT_TRUE(record.getDeleteDatesFlg()) << id;
        // The client's rule and the stand-in's agree, and the deleted dates are exactly the
        // rule's dates that the stand-in does not list.
        const picojson::object& own = standin.at(id).get<picojson::object>();
        EXPECT_EQ(texts(own.at("rule")), record.repeatDates) << id;
        std::set<std::string> unlisted = record.repeatDates;
        for (const std::string& listed : texts(own.at("listed"))) {
            unlisted.erase(listed);
        }
        EXPECT_EQ(unlisted, record.deleteDates) << id;
    }
    EXPECT_EQ("20240531", joined(schedules.schedules.at("105").repeatDates))
        << "April and June have no 31st, and are not taken for deleted";
    // 91 is the 30 + 31 + 30 days of April, May and June.
    EXPECT_EQ(91u, schedules.schedules.at("109").repeatDates.size());
    EXPECT_FALSE(schedules.schedules.at("107").getDeleteDatesFlg());
    // Every listed record is also cached.
    EXPECT_EQ(keys(schedules.schedules), keys(client.getScheduleCache()));

    // One list request with the settings, one read, one deletion-date request, all bounded by
    // the period although one series runs to 2099.
    const std::string views =
        "schprivate 20240401 2w,schprivate 20240415 2w,schprivate 20240429 2w,"
        "schprivate 20240513 2w,schprivate 20240527 2w,schprivate 20240610 2w,"
        "schprivate 20240624 w";
    // The 91 days make six two-week views and one week view; schpsetgen comes first because the
    // seeded user lacks the settings.
    EXPECT_EQ((std::vector<std::string>{
                  "schpsetgen," + views,
                  "schref 101,schref 102,schref 103,schref 104,schref 105,schref 106,schref "
                  "107,schref 108,schref 109",
                  views}),
              scheduleRequests());
    const std::string text = logText();
    EXPECT_NE(std::string::npos,
              text.find("USERSID[-1] " + toMs932("スケジュールの除外日取得の期間:") +
                        "20240401-20240630\n"));
    EXPECT_NE(std::string::npos,
              text.find(toMs932("▼個人スケジュール情報取得開始（ユーザID=2, 期間 20240401 - "
                                "20240630）")));
    EXPECT_EQ(
        1u, occurrences(text, toMs932("個人スケジュール情報取得API問い合わせ開始(削除日の算出)")));
    // The closing line carries a whole, non-negative elapsed time.
    EXPECT_LE(0, elapsedAfter(text, "USERSID[-1] " + toMs932("▲個人スケジュール情報取得終了")));
}

TEST_P(HvTAPIClientScheduleTest, BatchesOfThirtyCommandsWithTheSettingsOnce) {
    useSchedules();
    HvTAPIClient client;
    HvTUser user = QmsyTest::seededUser("taro");
    HvTSchedules schedules;
    // 40 views of two weeks.
    EXPECT_FALSE(client.getPersonalSchedules(schedules, user, day("20240101"), day("20250713")));
    const std::vector<std::string> requests = scheduleRequests();
    ASSERT_LE(2u, requests.size());
    EXPECT_EQ(30u, occurrences(requests[0], "sch")) << "29 views and the settings";
    EXPECT_EQ(0u, requests[0].find("schpsetgen,schprivate 20240101 2w,"));
    EXPECT_EQ(11u, occurrences(requests[1], "schprivate"));
    EXPECT_EQ(0u, occurrences(requests[1], "schpsetgen"));

    // A one-day period: plain once the settings are known, else with them.
    for (const bool known : {true, false}) {
        clearRequestLog();
        HvTUser other = QmsyTest::seededUser("taro");
        if (known) {
            other.setUnit("30");
            other.setOpenPerm("1");
        }
        HvTSchedules one;
        EXPECT_FALSE(client.getPersonalSchedules(one, other, day("20240410"), day("20240410")));
        // With unit and openperm set, the one-day list goes out plain; otherwise schpsetgen comes
        // first.
        EXPECT_EQ(known ? "schprivate 20240410 d" : "schpsetgen,schprivate 20240410 d",
                  scheduleRequests().at(0));
        EXPECT_EQ("[101][104][109]", keys(one.schedules));
    }

    // A period that ends before it begins lists nothing and reads what was handed in.
    clearRequestLog();
    HvTSchedules handedIn;
    handedIn.schedules["102"].setId("102");
    // Begin after end: no views are sent, and only the handed-in 102 is read.
    EXPECT_FALSE(client.getPersonalSchedules(handedIn, user, day("20240402"), day("20240401")));
    EXPECT_EQ((std::vector<std::string>{"schref 102"}), scheduleRequests());
    EXPECT_EQ("[102]", keys(handedIn.schedules));
}

// A fresh client and user whose first request is a one-day list in the plain form (the
// settings known): the list names the user, whose groupware id the login inside it sets.
TEST_P(HvTAPIClientScheduleTest, TheFirstOneDayListNamesTheLoggedInUser) {
    useSchedules();
    HvTAPIClient client;
    HvTUser user = QmsyTest::seededUser("taro");
    // Setting unit and openperm keeps schpsetgen out of the first list.
    user.setUnit("15");
    user.setOpenPerm("0");
    HvTSchedules schedules;
    EXPECT_FALSE(client.getPersonalSchedules(schedules, user, day("20240410"), day("20240410")));
    EXPECT_EQ("[101][104][109]", keys(schedules.schedules));
    EXPECT_EQ("0", user.getAccessAdd());
    const std::vector<picojson::object> log = requestLog();
    ASSERT_LE(2u, log.size());
    // The client logs in first, and the list then names the id that login set.
    EXPECT_EQ("certify", log[0].at("cmd").to_str());
    const picojson::object& fields = log[1].at("fields").get<picojson::object>();
    EXPECT_EQ("schprivate", fields.at("cmd").to_str());
    ASSERT_FALSE(user.getId().empty());
    EXPECT_EQ(user.getId(), fields.at("id").to_str());
}

// A user acting on a stored session without its groupware id learns it from a login first:
// the one-day list, which names the user, then answers the user's schedules, and the add
// permission check the user's permission. Without a login id to learn it with, a list naming
// no user is still never sent.
TEST_P(HvTAPIClientScheduleTest, AUserOnASessionWithoutItsGroupwareIdLearnsItFirst) {
    useSchedules();
    HvTAPIClient client;
    // onSession logs in, then clears the user's id and sets the settings, leaving a session
    // without a groupware id.
    const auto onSession = [&client](const std::string& login) {
        HvTUser user = QmsyTest::seededUser(login);
        EXPECT_FALSE(client.authenticate(user));
        user.setId("");
        user.setUnit("15");
        user.setOpenPerm("0");
        return user;
    };
    // admin may add schedules; a list naming nobody would say it may not.
    HvTUser admin = onSession("admin");
    clearRequestLog();
    // canAddSchedule returns false on success; the login inside it sets admin's id to 1 and
    // accessadd to 1.
    EXPECT_FALSE(client.canAddSchedule(admin, day("20240410")));
    EXPECT_EQ("1", admin.getAccessAdd());
    EXPECT_EQ("1", admin.getId());

    HvTUser taro = onSession("taro");
    clearRequestLog();
    HvTSchedules schedules;
    EXPECT_FALSE(client.getPersonalSchedules(schedules, taro, day("20240410"), day("20240410")));
    EXPECT_EQ(1u, schedules.schedules.count("101"));
    const auto log = requestLog();
    ASSERT_LE(2u, log.size());
    EXPECT_EQ("certify", log[0].at("cmd").to_str());
    EXPECT_EQ("schprivate", log[1].at("cmd").to_str());
    // taro's one-day list names id 2, learnt from the login.
    EXPECT_EQ("2", log[1].at("fields").get("id").to_str());

    HvTUser anonymous = onSession("taro");
    // Without a login id and a password, no login can learn the id.
    anonymous.setLoginId("");
    anonymous.setPassword("");
    clearRequestLog();
    // Returns true, sends nothing and leaves accessadd empty.
    EXPECT_TRUE(client.canAddSchedule(anonymous, day("20240410")));
    EXPECT_EQ("", anonymous.getAccessAdd());
    EXPECT_TRUE(requestLog().empty());
    EXPECT_EQ(1u, occurrences(logText(),
                              "[E][test] - USERSID[-1] The user's groupware id is "
                              "unknown: a request naming no user is not sent\n"));
}

TEST_P(HvTAPIClientScheduleTest, AFailedBatchFailsTheWhole) {
    useSchedules();
    HvTAPIClient client;
    HvTUser user = QmsyTest::seededUser("taro");
    user.setUnit("15");
    user.setOpenPerm("0");
    // The second list batch (30 views, then 10) is answered "ng" at the root, with its
    // commands answered "ok".
    addFault(
        {"root_ng", "--skip", "1", "--count", "1", "--errorno", "-5", "--errormessage", "busy"});
    HvTSchedules schedules;
    // Returns true; the records hold only the ids from the first batch, which were never read, so
    // 103 has no repeat.
    EXPECT_TRUE(client.getPersonalSchedules(schedules, user, day("20240101"), day("20250601")));
    EXPECT_EQ("[101][102][103][104][105][106][107][108][109]", keys(schedules.schedules))
        << "what the first batch collected, ids only";
    EXPECT_TRUE(schedules.schedules.at("103").getRepeat().empty());
    const std::string text = logText();
    EXPECT_NE(
        std::string::npos,
        text.find(
            "[E][test] - USERSID[-1] " +
            toMs932("個人スケジュール情報取得API問い合わせが失敗\\nエラーコード -5：busy\n")));
    EXPECT_NE(std::string::npos, text.find("[E][test] - ERROR[Halvern's API Exception]\n"));
    EXPECT_EQ(1u, occurrences(text, toMs932("▲個人スケジュール情報取得終了 (")));
    EXPECT_EQ(1u, occurrences(text, toMs932("▲個人スケジュール情報取得API問い合わせ終了")));

    // The same for the dump, and a failed read of the records.
    clearRequestLog();
    // The dump's second multicmd reply gets a bad status.
    addFault({"status", "--cmd", "multicmd", "--skip", "1", "--count", "1"});
    HvTSchedules dump;
    // The dump returns 1 and keeps the 9 schedules its first batch listed.
    EXPECT_EQ(1, client.getSchedulesForDump(dump, user, day("20240101"), day("20250601")));
    EXPECT_EQ(9u, dump.schedules.size());
    // A failed read of 104 alone fails the whole listing.
    addFault({"ng", "--cmd", "schref", "--sid", "104", "--count", "1"});
    HvTSchedules read;
    EXPECT_TRUE(client.getPersonalSchedules(read, user, day("20240401"), day("20240630")));
    // One exception line each for the failed listing, the failed dump and the failed read.
    EXPECT_EQ(3u, occurrences(logText(), "ERROR[Halvern's API Exception]\n"));
}

TEST_P(HvTAPIClientScheduleTest, DumpKeepsWhatTheListShows) {
    useSchedules();
    HvTAPIClient client;
    HvTUser user = QmsyTest::seededUser("taro");
    HvTSchedules schedules;
    // Slows each multicmd reply by 0.15 seconds.
    addFault({"slow", "--cmd", "multicmd", "--seconds", "0.15"});
    // The dump returns 0 on success and keeps the list's own fields, reading no records.
    EXPECT_EQ(0, client.getSchedulesForDump(schedules, user, day("20240405"), day("20240430")));
    EXPECT_EQ("[101][102][103][104][106][109]", keys(schedules.schedules));
    const HvTSchUser& weekly = schedules.schedules.at("103");
    // 20240408 is one of 103's deleted dates, so the first occurrence listed in the period is
    // 20240415.
    EXPECT_EQ("20240415", weekly.getStartDate()) << "the first occurrence listed";
    EXPECT_EQ("w", weekly.getRepeat());
    EXPECT_EQ("10:00", schedules.schedules.at("101").getStartTime());
    EXPECT_EQ("定例会議", schedules.schedules.at("101").getDetail());
    EXPECT_EQ("20240416", schedules.schedules.at("102").getEndDate());
    EXPECT_TRUE(schedules.repeatedScheduleIds.empty());
    // 26 days make a two-week view, a week view and five days; there is no schref, since the dump
    // reads no records.
    EXPECT_EQ((std::vector<std::string>{"schprivate 20240405 2w,schprivate 20240419 w,"
                                        "schprivate 20240426 d,schprivate 20240427 d,"
                                        "schprivate 20240428 d,schprivate 20240429 d,"
                                        "schprivate 20240430 d"}),
              scheduleRequests());
    // The elapsed time is a whole number of milliseconds, at least the stand-in's pause.
    EXPECT_LE(
        150, elapsedAfter(logText(), "USERSID[-1] " +
                                         toMs932("▲個人スケジュール情報取得終了（ダンプ出力用）")));
}

// The client's repeat expansion against the stand-in's own, written apart, for every
// seeded series over two years.
TEST_P(HvTAPIClientScheduleTest, RepeatDatesAgreeWithTheStandin) {
    std::string series;
    const char* const rules[] = {
        R"("repeat":"d","interval":"1","startdate":"20240105","enddate":"20240320")",
        R"("repeat":"d","interval":"3","startdate":"20231230","enddate":"20250110")",
        R"("repeat":"w","interval":"2","everyweekday":"1010100","startdate":"20240101","enddate":"20241231")",
        R"("repeat":"w","interval":"2","everyweekday":"1010000","startdate":"20240103","enddate":"20240630")",
        R"("repeat":"w","interval":"3","everyweekday":"0000011","startdate":"20240110","enddate":"20251231")",
        R"("repeat":"w","interval":"1","everyweekday":"0100000","startdate":"20240102","enddate":"20991231")",
        R"("repeat":"m","interval":"1","startdate":"20240131","enddate":"20251231")",
        R"("repeat":"m","interval":"2","startdate":"20240130","enddate":"20251231")",
        R"("repeat":"m","interval":"1","startdate":"20240129","enddate":"20250331")",
        R"("repeat":"m","interval":"1","everyweekday":"0010000","everyweek":"2","startdate":"20240111","enddate":"20251231")",
        R"("repeat":"m","interval":"1","everyweekday":"0000100","everyweek":"9","startdate":"20240101","enddate":"20251231")",
        R"("repeat":"m","interval":"1","everyweekday":"1000000","everyweek":"5","startdate":"20240101","enddate":"20251231")",
        R"("repeat":"m","interval":"3","everyweekday":"0000001","everyweek":"1","startdate":"20240215","enddate":"20251231")",
        R"("repeat":"y","interval":"1","startdate":"20240229","enddate":"20320301")",
        R"("repeat":"y","interval":"2","startdate":"20230615","enddate":"20991231")",
    };
    std::set<std::string> ids;
    for (const char* rule : rules) {
        // Ids run from 301 in rule order, so rules[stoi(id) - 301] names the rule of any id that
        // fails.
        const std::string id = std::to_string(301 + ids.size());
        ids.insert(id);
        series += std::string(series.empty() ? "" : ",") + R"({"id":")" + id +
                  R"(","entry":"taro",)" + rule + "}";
    }
    useStandin(QmsyTest::standardSeed(R"("schedules":[)" + series + "]"));
    HvTAPIClient client;
    HvTUser user = QmsyTest::seededUser("taro");
    Qmsy::API::HvTAPISchUserInfoRequest request;
    Qmsy::API::HvTAPISchUserInfoResponse response;
    response.setRequestedIds(ids);
    response.setRepeatWindow("20240101", "20251231");
    // Calls the API directly with the ids requested and a two-year repeat window set on the
    // response, which expands each series within that window.
    client.callAPI(user, request, response, request.buildBody("", "", ids), 0);
    ASSERT_EQ("ok", response.getStatus()) << response.getErrorMessage();
    const picojson::object standin = standinOccurrences("20240101", "20251231");
    for (const std::string& id : ids) {
        EXPECT_EQ(texts(standin.at(id).get<picojson::object>().at("rule")),
                  response.getSchedules().at(id).repeatDates)
            << rules[std::stoi(id) - 301];
    }
}

INSTANTIATE_TEST_SUITE_P(Transports, HvTAPIClientScheduleTest, ::testing::Bool(),
                         QmsyTest::StandinClientTest::transportName);

class HvTAPIClientScheduleScriptedTest : public QmsyTest::TamberTest {};

TEST_F(HvTAPIClientScheduleScriptedTest, NetworkFailures) {
    // The first batch's 30 views, the first listing one schedule.
    std::string listed =
        R"({"status":"ok","0":{"status":"ok","slist":{"item":{"sid":"7","startdate":"20240101"}}})";
    // Views 1 to 29 answer ok and list nothing; with view 0 that makes 30, a full first batch for
    // a user whose settings are known.
    for (int view = 1; view < 30; ++view) {
        listed += ",\"" + std::to_string(view) + "\":{\"status\":\"ok\"}";
    }
    listed += "}";
    // After the first reply the server closes and stops, so the second batch and all later calls
    // are refused.
    ScriptedHttpServer server(
        {ScriptedHttpServer::reply(200, listed), ScriptedHttpServer::closeAndStop()});
    writeIni("HOST_URI=http://127.0.0.1:" + std::to_string(server.port()));
    HvTAPIClient client;
    HvTUser user;
    user.setRssId("sid");
    user.setSToken("tok");
    user.setUnit("1");
    user.setOpenPerm("1");
    HvTSchedules schedules;
    // The listing fails but keeps schedule 7 from its first batch.
    EXPECT_TRUE(client.getPersonalSchedules(schedules, user, day("20240101"), day("20250601")));
    EXPECT_EQ("[7]", keys(schedules.schedules)) << "what the first batch gave";
    const std::string refused = "Connection refused(" + std::to_string(ECONNREFUSED) + ")";
    std::string text = logText();
    EXPECT_NE(std::string::npos,
              text.find("[E][test] - USERSID[-1] " +
                        toMs932("個人スケジュール情報取得API問い合わせが失敗\\n") + refused));
    EXPECT_NE(std::string::npos, text.find("[E][test] - ERROR[Halvern's API Exception]\n"));

    try {
        client.getSchUsers(user, {"7"});
        FAIL() << "no exception";
    } catch (const HvTAPIException& e) {
        EXPECT_EQ("HvTAPIClient::getSchUsers access failed", e.message());
    }
    text = logText();
    EXPECT_NE(std::string::npos,
              text.find("[E][test] - USERSID[-1] " +
                        toMs932("スケジュール詳細情報取得API問い合わせが失敗\\n") + refused));
    HvTSchUser schedule;
    schedule.setId("7");
    // This call lets the network error through as a Poco::Exception rather than an
    // HvTAPIException.
    EXPECT_THROW(client.getScheduleCreTimeAndUpdTime(user, schedule), Poco::Exception);
}

}  // namespace
