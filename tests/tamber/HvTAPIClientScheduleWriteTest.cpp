#include <boost/lexical_cast.hpp>
#include <cerrno>
#include <functional>

#include "client/tamber/HvTAPIClient.h"
#include "client/tamber/entity/HvTMemo.h"
#include "runtime/Exception.h"
#include "runtime/Ms932.h"
#include "store/Log.h"
#include "store/LogService.h"
#include "store/ServiceManager.h"
#include "tests/support/ScriptedHttpServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/TrustedAuthority.h"
#include "tests/support/TunnelProxy.h"
#include "tests/tamber/ScheduleTestSupport.h"

using Qmsy::toMs932;

namespace {

using Qmsy::API::HvTAPIClient;
using Qmsy::Entity::HvTSchUser;
using Qmsy::Entity::HvTUser;
using QmsyTest::occurrences;
using QmsyTest::ScriptedHttpServer;

constexpr int32_t USERS_ID = 7;

// taro of the seed, with a users row.
HvTUser taro() {
    HvTUser user = QmsyTest::seededUser("taro");
    user.setSyncUsersId(USERS_ID);
    return user;
}

// A record as the client reads it: taro's own, with its permissions.
HvTSchUser own(const std::string& id, const std::string& start, const std::string& end) {
    HvTSchUser schedule;
    schedule.setId(id);
    schedule.setStartDate(start);
    schedule.setEndDate(end);
    schedule.setAccessMod("1");
    schedule.setAccessDel("1");
    return schedule;
}

HvTSchUser weekly(const std::string& id) {
    HvTSchUser schedule = own(id, "20240401", "20240430");
    schedule.setRepeat("w");
    schedule.setInterval("1");
    schedule.setEveryWeekDay("1000000");
    return schedule;
}

class WritingClient : public HvTAPIClient {
  public:
    using HvTAPIClient::getDeletedScheduleIds;
    using HvTAPIClient::getScheduleCache;
};

// The client with the memo entry made visible.
class MemoClient : public HvTAPIClient {
  public:
    using HvTAPIClient::entryMemo;
};

// Today is 2024-04-15: the synchronisation period runs from 2024-03-15 to 2024-07-15.
class HvTAPIClientScheduleWriteTest : public QmsyTest::PinnedTodayTest {
  protected:
    // taro's schedules: a single one, one that ends on the period's first day, one that starts
    // the day after its last, a weekly series; admin's own schedule.
    static constexpr const char* SCHEDULES = R"("schedules": [
  {"id": "101", "entry": "taro", "participants": ["taro", "admin"], "startdate": "20240410",
   "detail": "定例会議"},
  {"id": "102", "entry": "taro", "startdate": "20240301", "enddate": "20240315"},
  {"id": "104", "entry": "taro", "startdate": "20240716"},
  {"id": "103", "entry": "taro", "startdate": "20240101", "enddate": "20241231", "repeat": "w",
   "interval": "1", "everyweekday": "1000000", "deleted": ["20240408"]},
  {"id": "201", "entry": "admin", "startdate": "20240410", "detail": "全体会議"}],
  "scheduleSettings": {"taro": {"unit": "15", "openperm": "0", "accessadd": "1"}})";

    void useSchedules() { useStandin(QmsyTest::standardSeed(SCHEDULES)); }
    // The groupware version the next client reads.
    void setVersion(const std::string& version) {
        dir_.write("data/version", "trelxversion=V" + version + " R1\n");
    }

    // The commands of the request log since the last clear, logins left out.
    std::vector<std::string> commands() const {
        std::vector<std::string> names;
        for (const auto& entry : requestLog()) {
            if (entry.at("cmd").to_str() != "certify") {
                names.push_back(entry.at("cmd").to_str());
            }
        }
        return names;
    }
    // The decoded form fields of the last request of `cmd` (repeated names as lists).
    picojson::object lastFields(const std::string& cmd) const {
        picojson::object fields;
        for (const auto& entry : requestLog()) {
            if (entry.at("cmd").to_str() == cmd) {
                fields = entry.at("fields").get<picojson::object>();
            }
        }
        return fields;
    }
    // The stand-in's stored record of `id`; empty when it has none.
    picojson::object stored(const std::string& id) const {
        picojson::value store;
        picojson::parse(store, QmsyTest::TempDir::read(stateDir() + "/schedules.json"));
        for (const picojson::value& record : store.get("schedules").get<picojson::array>()) {
            if (record.get("id").to_str() == id) {
                return record.get<picojson::object>();
            }
        }
        return {};
    }
    size_t storedCount() const {
        picojson::value store;
        picojson::parse(store, QmsyTest::TempDir::read(stateDir() + "/schedules.json"));
        return store.get("schedules").get<picojson::array>().size();
    }
    // The user's history rows, newest first: "code type level message".
    static std::vector<std::string> historyRows() {
        std::vector<std::string> rows;
        auto& log = Qmsy::Service::ServiceManager::getInstance().getLogService();
        const auto listed = log.listForUser(USERS_ID, 0, 0, 0, 0, -7);
        for (const Qmsy::DB::Log& row : *listed) {
            rows.push_back(row.getCode() + " " + std::to_string(row.getType()) + " " +
                           std::to_string(row.getLevel()) + " " + row.getMessage());
        }
        return rows;
    }
    static std::string line(const std::string& level, const std::string& text) {
        return "[" + level + "][test] - USERSID[7] " + toMs932(text) + "\n";
    }
};

TEST_P(HvTAPIClientScheduleWriteTest, DeleteWithinThePeriodAndThePermission) {
    useSchedules();
    WritingClient client;
    HvTUser user = taro();
    std::map<std::string, HvTSchUser> read;
    ASSERT_FALSE(client.getSchedulesById(read, user, {"101"}));
    ASSERT_EQ(1u, client.getScheduleCache().count("101"));
    clearRequestLog();

    HvTSchUser touching = own("102", "20240301", "20240315");
    HvTSchUser after = own("104", "20240716", "20240716");
    HvTSchUser series = own("103", "20240101", "20241231");
    series.setRepeat("w");
    HvTSchUser forbidden = own("101", "20240410", "20240410");
    forbidden.setAccessDel("0");
    const struct {
        HvTSchUser* schedule;
        const char* kind;
        const char* date;
        bool sent;
    } cases[] = {
        {&touching, "3", "", true},        // ends on the period's first day; the date unread
        {&after, "3", "", false},          // starts the day after the period
        {&series, "1", "20240715", true},  // the period's last day
        {&series, "1", "20240716", false}, {&forbidden, "3", "", false},
    };
    picojson::object fields;
    for (const auto& c : cases) {
        clearRequestLog();
        EXPECT_FALSE(client.deleteSchedule(user, *c.schedule, c.kind, c.date)) << c.date;
        EXPECT_EQ(c.sent ? 1u : 0u, commands().size()) << c.schedule->getId() << c.date;
        if (c.sent) {
            // Only the whole schedule going makes its id gone.
            EXPECT_EQ(std::string(c.kind) == "3" ? 1u : 0u,
                      client.getDeletedScheduleIds().count(c.schedule->getId()))
                << c.schedule->getId();
            fields = lastFields("schdel");
        }
    }
    ASSERT_EQ(1u, fields.count("sid"));
    EXPECT_EQ("103", fields.at("sid").to_str());
    EXPECT_EQ("1", fields.at("modkind").to_str());
    EXPECT_EQ("20240715", fields.at("seldate").to_str());
    EXPECT_TRUE(stored("102").empty());
    EXPECT_EQ("[\"20240408\",\"20240715\"]",
              picojson::value(stored("103").at("deleted")).serialize());
    EXPECT_EQ(0u, client.getScheduleCache().count("101")) << "moved although nothing was sent";
    EXPECT_EQ(1u, client.getDeletedScheduleIds().count("101"));
    EXPECT_FALSE(stored("101").empty());

    const std::string text = logText();
    EXPECT_EQ(1u, occurrences(text, line("W", "同期範囲外のスケジュール削除です")));
    EXPECT_EQ(1u, occurrences(text, line("D", "同期範囲外のスケジュール一部削除です")));
    EXPECT_EQ(1u, occurrences(text, line("W", "スケジュール情報削除権限がありません")));
    EXPECT_EQ(2u, occurrences(text, line("D", "スケジュール情報削除API問い合わせが成功")));
    EXPECT_EQ(
        2u, occurrences(text, "USERSID[7] " + toMs932("▲スケジュール情報削除API問い合わせ終了 (")));

    // A refusal leaves the cache alone; a date that is no number stops before sending.
    ASSERT_FALSE(client.getSchedulesById(read, user, {"201"}));
    addFault({"ng", "--cmd", "schdel", "--count", "1", "--errorno", "-110", "--errormessage",
              "権限<br>なし"});
    HvTSchUser other = own("201", "20240410", "20240410");
    EXPECT_TRUE(client.deleteSchedule(user, other, "3", ""));
    EXPECT_EQ(1u, client.getScheduleCache().count("201"));
    EXPECT_EQ(0u, client.getDeletedScheduleIds().count("201"));
    EXPECT_NE(std::string::npos,
              logText().find(line(
                  "E", "スケジュール情報削除API問い合わせが失敗\\nエラーコード -110：権限なし")));
    EXPECT_THROW(client.deleteSchedule(user, series, "1", "2024-04-15"), boost::bad_lexical_cast);
}

TEST_P(HvTAPIClientScheduleWriteTest, AddRegistersThenDeletesItsDates) {
    useSchedules();
    WritingClient client;
    HvTUser user = taro();
    user.setOpenPerm("0");
    HvTSchUser schedule = weekly("");
    schedule.setAccessMod("");
    schedule.setAccessDel("");
    schedule.setDetail("朝会");
    schedule.deleteDates = {"20240422", "20240408"};
    EXPECT_FALSE(client.addSchedule(user, schedule));
    EXPECT_EQ((std::vector<std::string>{"schprivate", "schcmdentry", "schdel", "schdel", "schref"}),
              commands());
    EXPECT_EQ("20240401", lastFields("schprivate").at("date").to_str())
        << "the permission read lists the start day";
    EXPECT_EQ("1", user.getAccessAdd());
    const std::string id = schedule.getId();
    ASSERT_FALSE(id.empty());
    EXPECT_EQ("1", schedule.getAccessMod());
    EXPECT_EQ("1", schedule.getAccessDel());
    EXPECT_FALSE(schedule.getCreTime().empty());
    EXPECT_EQ("朝会", stored(id).at("fields").get("detail").to_str());
    EXPECT_EQ("[\"20240408\",\"20240422\"]", picojson::value(stored(id).at("deleted")).serialize())
        << "deleted earlier day first";
    ASSERT_EQ(1u, client.getScheduleCache().count(id));
    EXPECT_EQ(schedule.getCreTime(), client.getScheduleCache().at(id).getCreTime());
    EXPECT_EQ(0u, client.getDeletedScheduleIds().count(id)) << "its dates went, not the series";

    clearRequestLog();
    HvTSchUser second = own("", "20240420", "20240420");
    EXPECT_FALSE(client.addSchedule(user, second));
    EXPECT_EQ((std::vector<std::string>{"schcmdentry", "schref"}), commands())
        << "the permission is known";
    const std::string text = logText();
    EXPECT_EQ(
        1u, occurrences(text, toMs932("▼スケジュール追加権限取得開始（ユーザID=, 日=20240401）")));
    EXPECT_EQ(2u, occurrences(text, line("D", "スケジュール情報登録API問い合わせが成功")));
    EXPECT_EQ(
        2u, occurrences(text, "USERSID[7] " + toMs932("▲スケジュール情報登録API問い合わせ終了 (")));
    EXPECT_TRUE(historyRows().empty());
}

TEST_P(HvTAPIClientScheduleWriteTest, AddRefusedForItsDisclosureOrPermission) {
    useSchedules();
    const std::string sixty = [] {
        std::string text;
        for (int i = 0; i < 60; ++i) {
            text += i < 50 ? "予" : "定";
        }
        return text;
    }();
    struct Case {
        const char* name;
        const char* version;
        const char* openPerm;
        const char* accessAdd;
        const char* level;
        const char* publicLevel;
        std::vector<std::string> fault;
        bool result;
        bool sent;
        std::string logLine;
        std::string row;  // empty: none
    };
    const Case cases[] = {
        {"secret on the old interface",
         "2.4",
         "0",
         "1",
         "1",
         "open",
         {},
         true,
         false,
         line("W", "シークレットスケジュール登録不可のため登録できません"),
         "11000011 30 40 " + toMs932("シークレットスケジュール登録不可のため登録できません")},
        {"viewers on 2.5",
         "2.5",
         "0",
         "1",
         "",
         "permission",
         {},
         true,
         false,
         line("W", "閲覧先登録不可のため登録できません"),
         "11000011 30 40 " + toMs932("閲覧先登録不可のため登録できません")},
        {"secret allowed by the user, refused by the groupware",
         "2.4",
         "1",
         "1",
         "1",
         "open",
         {},
         true,
         true,
         line("E",
              "スケジュール情報登録API問い合わせが失敗\\nエラーコード "
              "-2123：シークレットの予定は登録できません。"),
         "11000011 30 40 " +
             toMs932("エラーコード -2123：シークレットの予定は登録できません。 : ") +
             toMs932(sixty.substr(0, 150))},
        {"another refusal writes no row",
         "2.5",
         "0",
         "1",
         "",
         "open",
         {"ng", "--cmd", "schcmdentry", "--count", "1", "--errorno", "-110", "--errormessage", "x"},
         true,
         true,
         line("E", "スケジュール情報登録API問い合わせが失敗\\nエラーコード -110：x"),
         ""},
        {"no add permission",
         "2.5",
         "1",
         "0",
         "",
         "open",
         {},
         true,
         false,
         line("W", "スケジュール情報登録権限がありません"),
         ""},
    };
    for (const Case& c : cases) {
        setVersion(c.version);
        clearRequestLog();
        if (!c.fault.empty()) {
            addFault(c.fault);
        }
        HvTAPIClient client;
        HvTUser user = taro();
        user.setOpenPerm(c.openPerm);
        user.setAccessAdd(c.accessAdd);
        HvTSchUser schedule = own("", "20240410", "20240410");
        schedule.setDetail(sixty);
        schedule.setLevel(c.level);
        schedule.setPublicLevel(c.publicLevel);
        const size_t before = historyRows().size();
        EXPECT_EQ(c.result, client.addSchedule(user, schedule)) << c.name;
        EXPECT_EQ(c.sent ? (std::vector<std::string>{"schcmdentry"}) : std::vector<std::string>{},
                  commands())
            << c.name;
        if (c.sent && std::string(c.version) == "2.4") {
            EXPECT_EQ("1", lastFields("schcmdentry").at("level").to_str()) << c.name;
        }
        EXPECT_NE(std::string::npos, logText().find(c.logLine)) << c.name;
        const std::vector<std::string> rows = historyRows();
        EXPECT_EQ(before + (c.row.empty() ? 0 : 1), rows.size()) << c.name;
        if (!c.row.empty() && !rows.empty()) {
            EXPECT_EQ(c.row, rows.front()) << c.name;
        }
    }

    // Outside the period: nothing sent, not even the permission read once it is known.
    clearRequestLog();
    HvTAPIClient client;
    HvTUser user = taro();
    user.setAccessAdd("1");
    HvTSchUser late = own("", "20240716", "20240716");
    EXPECT_FALSE(client.addSchedule(user, late));
    EXPECT_TRUE(commands().empty());
    HvTSchUser early = own("", "20240314", "20240315");
    user.setOpenPerm("1");
    EXPECT_FALSE(client.addSchedule(user, early)) << "touches the period's first day";

    // A failed permission read leaves the user without permission.
    addFault({"ng", "--cmd", "schprivate", "--count", "1"});
    HvTUser fresh = taro();
    HvTSchUser any = own("", "20240410", "20240410");
    EXPECT_TRUE(client.addSchedule(fresh, any));
    EXPECT_EQ("", fresh.getAccessAdd());
    const std::string text = logText();
    const size_t failed = text.find("[E][test] - ERROR[Halvern's API Exception]\n");
    ASSERT_NE(std::string::npos, failed);
    const size_t end = text.find(line("D", "▲スケジュール追加権限取得終了"), failed);
    ASSERT_NE(std::string::npos, end);
    EXPECT_NE(std::string::npos, text.find(line("W", "スケジュール情報登録権限がありません"), end));
}

TEST_P(HvTAPIClientScheduleWriteTest, UpdateDropsWhatTheUserMayNotSet) {
    useSchedules();
    WritingClient client;
    HvTUser user = taro();
    user.setOpenPerm("0");

    // A restricted disclosure goes out for all users, with a history row; the record, which
    // says otherwise, is not cached.
    HvTSchUser meeting = own("101", "20240410", "20240410");
    meeting.setDetail("定例会議");
    meeting.setPublicLevel("secret");
    EXPECT_FALSE(client.updateSchedule(user, meeting, "3", ""));
    EXPECT_EQ("", lastFields("schcmdentry").at("public_level").to_str());
    EXPECT_EQ("open", stored("101").at("fields").get("public_level").to_str());
    EXPECT_EQ(0u, client.getScheduleCache().count("101"));
    const std::string dropped =
        "閲覧先登録不可のため、閲覧先が「すべてのユーザー」のスケジュールとして更新します";
    EXPECT_NE(std::string::npos, logText().find(line("W", dropped)));
    ASSERT_EQ(1u, historyRows().size());
    EXPECT_EQ("11000012 30 40 " + toMs932(dropped), historyRows().front());

    // Only the dates the groupware does not have yet are deleted.
    clearRequestLog();
    HvTSchUser series = own("103", "20240101", "20241231");
    series.setRepeat("w");
    series.setInterval("1");
    series.setEveryWeekDay("1000000");
    series.deleteDates = {"20240408", "20240415"};
    series.serverDeleteDates = {"20240408"};
    EXPECT_FALSE(client.updateSchedule(user, series, "3", ""));
    EXPECT_EQ((std::vector<std::string>{"schcmdentry", "schdel", "schref"}), commands());
    EXPECT_EQ("20240415", lastFields("schdel").at("seldate").to_str());
    EXPECT_EQ(1u, occurrences(logText(), line("D", "定期スケジュールの部分削除を実施 : 20240415")));

    // The old interface drops the secret level.
    setVersion("2.4");
    HvTAPIClient old;
    HvTSchUser secret = own("101", "20240410", "20240410");
    secret.setLevel("1");
    EXPECT_FALSE(old.updateSchedule(user, secret, "3", ""));
    EXPECT_EQ("0", lastFields("schcmdentry").at("level").to_str());
    EXPECT_EQ(0u, lastFields("schcmdentry").count("public_level"));
    EXPECT_EQ("11000012 30 40 " + toMs932("シークレットスケジュール登録不可のため、シークレットでは"
                                          "ないスケジュールとして更新します"),
              historyRows().front());
}

TEST_P(HvTAPIClientScheduleWriteTest, UpdateSkippedOrRefused) {
    useSchedules();
    WritingClient client;
    HvTUser user = taro();
    user.setOpenPerm("1");

    HvTSchUser theirs = own("201", "20240410", "20240410");
    theirs.setAccessMod("0");
    theirs.setDetail("全体会議");
    EXPECT_FALSE(client.updateSchedule(user, theirs, "3", ""));
    EXPECT_EQ(0u, client.getScheduleCache().count("201")) << "nothing sent, nothing cached";
    HvTSchUser series = weekly("103");
    EXPECT_FALSE(client.updateSchedule(user, series, "1", "20240716"));
    EXPECT_TRUE(commands().empty());
    ASSERT_EQ(1u, historyRows().size());
    EXPECT_EQ("11000012 30 40 " +
                  toMs932("スケジュール情報更新権限がないため同期処理をスキップします : 全体会議"),
              historyRows().front());

    addFault({"ng", "--cmd", "schcmdentry", "--count", "1", "--errorno", "-2124", "--errormessage",
              "y"});
    HvTSchUser meeting = own("101", "20240410", "20240410");
    EXPECT_TRUE(client.updateSchedule(user, meeting, "3", ""));
    EXPECT_EQ(1u, historyRows().size()) << "an update's refusal writes no row";
    EXPECT_EQ(0u, client.getScheduleCache().count("101"));

    const std::string text = logText();
    EXPECT_NE(std::string::npos, text.find(line("W", "スケジュール情報変更権限がありません")));
    EXPECT_NE(std::string::npos, text.find(line("D", "同期範囲外のスケジュール一部更新です")));
    EXPECT_NE(
        std::string::npos,
        text.find(line("E", "スケジュール情報更新API問い合わせが失敗\\nエラーコード -2124：y")));
    EXPECT_EQ(
        1u, occurrences(text, "USERSID[7] " + toMs932("▲スケジュール情報更新API問い合わせ終了 (")));
}

// A change skipped for lack of modify permission never reached the groupware: a read by id
// afterwards gives what the groupware holds, not the change.
TEST_P(HvTAPIClientScheduleWriteTest, ASkippedUpdateLeavesReadsToTheGroupware) {
    useSchedules();
    WritingClient client;
    HvTUser user = taro();
    HvTSchUser theirs = own("201", "20240411", "20240411");
    theirs.setAccessMod("0");
    theirs.setDetail("変えたつもり");
    EXPECT_FALSE(client.updateSchedule(user, theirs, "3", "")) << "skipped";
    std::map<std::string, HvTSchUser> read;
    ASSERT_FALSE(client.getSchedulesById(read, user, {"201"}));
    ASSERT_EQ(1u, read.count("201"));
    EXPECT_EQ("全体会議", read.at("201").getDetail());
    EXPECT_EQ("20240410", read.at("201").getStartDate());
}

// An empty reply is the groupware's sign of a dropped session: the entry is sent again after
// a new login, with a warning, though the groupware may have carried out the first one.
TEST_P(HvTAPIClientScheduleWriteTest, AnEntryAnsweredEmptyIsSentAgainWithAWarning) {
    useSchedules();
    HvTAPIClient client;
    HvTUser user = taro();
    user.setAccessAdd("1");
    addFault({"lost", "--cmd", "schcmdentry", "--count", "1"});
    const size_t before = storedCount();
    HvTSchUser schedule = own("", "20240410", "20240410");
    EXPECT_FALSE(client.addSchedule(user, schedule));
    EXPECT_EQ(before + 2, storedCount()) << "the groupware carried out both sendings";
    EXPECT_EQ(1u, occurrences(logText(),
                              "[W][test] - USERSID[7] schcmdentry is sent again: an "
                              "entry may result twice\n"));
}

// An entry sent whole that the groupware does not answer (the local program ends without
// writing anything or inside its header lines, a gateway in front gives up with an empty
// error, the deadline passes) may have been carried out: it is not sent again, the write
// fails on both transports alike, and the log says so. Under a web server the program's
// silence becomes the server's own error answer, and its output without the empty line after
// its header lines the body of an HTTP 200 that is no reply of the groupware's: no answer of
// the groupware's either. The deadline is one that a start of the program on a loaded machine
// meets, and only the entry waits past it: the user is logged in before, by a client under
// the default deadline.
TEST_P(HvTAPIClientScheduleWriteTest, AnEntryWhoseAnswerIsLostIsNotSentAgain) {
    useStandin(QmsyTest::standardSeed(SCHEDULES));
    const std::string notAnswered =
        "[E][test] - USERSID[7] schcmdentry was sent but not answered: the entry may or may not "
        "have been stored; it is not sent again\n";
    const struct {
        const char* name;
        std::vector<std::string> fault;
        const char* settings;  // of the client that sends the entry
    } cases[] = {
        {"no output", {"hangup", "--cmd", "schcmdentry"}, ""},
        {"head without its end", {"no_blank_line", "--cmd", "schcmdentry"}, ""},
        {"gateway's 502", {"lost", "--cmd", "schcmdentry", "--status", "502"}, ""},
        {"gateway's 504", {"lost", "--cmd", "schcmdentry", "--status", "504"}, ""},
        {"past the deadline",
         {"slow", "--cmd", "schcmdentry", "--seconds", "25"},
         "API_TIMEOUT=10"},
    };
    for (const auto& c : cases) {
        for (const bool update : {false, true}) {
            const std::string label = std::string(c.name) + (update ? ", update" : ", add");
            HvTUser user = taro();
            user.setAccessAdd("1");
            pointAtStandin("");
            ASSERT_FALSE(HvTAPIClient().authenticate(user)) << label;
            pointAtStandin(c.settings);
            HvTAPIClient client;
            clearRequestLog();
            std::vector<std::string> fault = c.fault;
            fault.insert(fault.end(), {"--count", "1"});
            addFault(fault);
            const size_t before = storedCount();
            const size_t linesBefore = occurrences(logText(), notAnswered);
            HvTSchUser schedule = own(update ? "101" : "", "20240410", "20240410");
            schedule.setDetail(label);
            EXPECT_TRUE(update ? client.updateSchedule(user, schedule, "3", "")
                               : client.addSchedule(user, schedule))
                << label;
            EXPECT_EQ(before + (update ? 0 : 1), storedCount()) << label;
            EXPECT_EQ((std::vector<std::string>{"schcmdentry"}), commands()) << label;
            EXPECT_EQ(update ? "101" : "", schedule.getId()) << label;
            if (update) {
                EXPECT_EQ(label, stored("101").at("fields").get("detail").to_str())
                    << label << ": carried out";
            }
            EXPECT_EQ(linesBefore + 1, occurrences(logText(), notAnswered)) << label;
        }
    }
}

// A fresh client whose first request is the add permission's one-day list: the list must
// name the user, whose groupware id only the login inside that request sets.
TEST_P(HvTAPIClientScheduleWriteTest, TheFirstPermissionReadNamesTheLoggedInUser) {
    useSchedules();
    HvTAPIClient client;
    HvTUser user = taro();
    user.setOpenPerm("1");
    HvTSchUser schedule = own("", "20240410", "20240410");
    EXPECT_FALSE(client.addSchedule(user, schedule));
    EXPECT_EQ((std::vector<std::string>{"schprivate", "schcmdentry", "schref"}), commands());
    ASSERT_FALSE(user.getId().empty());
    EXPECT_EQ(user.getId(), lastFields("schprivate").at("id").to_str());
    EXPECT_EQ("1", user.getAccessAdd());
    EXPECT_FALSE(stored(schedule.getId()).empty());
}

// The permission to restrict a disclosure is read when unknown, once per client and login,
// and the write follows the groupware's value; unread, nothing is written.
TEST_P(HvTAPIClientScheduleWriteTest, AnUnknownDisclosurePermissionIsReadFirst) {
    useSchedules();
    const auto secret = [](HvTSchUser schedule) {
        schedule.setPublicLevel("secret");
        return schedule;
    };

    // admin may restrict: the secret change and the add for chosen viewers go out as they are.
    {
        HvTAPIClient client;
        HvTUser admin = QmsyTest::seededUser("admin");
        admin.setSyncUsersId(USERS_ID);
        HvTSchUser meeting = secret(own("101", "20240410", "20240410"));
        EXPECT_FALSE(client.updateSchedule(admin, meeting, "3", ""));
        EXPECT_EQ("1", admin.getOpenPerm());
        EXPECT_EQ("secret", stored("101").at("fields").get("public_level").to_str());
        // The same groupware user, logged in on its own.
        HvTUser again = QmsyTest::seededUser("admin");
        ASSERT_FALSE(client.authenticate(again));
        again.setAccessAdd("1");
        HvTSchUser viewers = own("", "20240410", "20240410");
        viewers.setPublicLevel("permission");
        viewers.permitUser = {"2"};
        EXPECT_FALSE(client.addSchedule(again, viewers));
        EXPECT_EQ("permission", stored(viewers.getId()).at("fields").get("public_level").to_str());
        EXPECT_EQ((std::vector<std::string>{"schpsetgen", "schcmdentry", "schref", "schcmdentry",
                                            "schref"}),
                  commands())
            << "read once for the groupware user";
        EXPECT_TRUE(historyRows().empty());
    }

    // taro may not: the add is refused as failed, the change drops the restriction.
    {
        clearRequestLog();
        HvTAPIClient client;
        HvTUser user = taro();
        const size_t before = storedCount();
        HvTSchUser added = secret(own("", "20240410", "20240410"));
        EXPECT_TRUE(client.addSchedule(user, added));
        EXPECT_EQ(before, storedCount());
        HvTSchUser meeting = secret(own("101", "20240410", "20240410"));
        EXPECT_FALSE(client.updateSchedule(user, meeting, "3", ""));
        EXPECT_EQ("open", stored("101").at("fields").get("public_level").to_str());
        EXPECT_EQ((std::vector<std::string>{"schprivate", "schpsetgen", "schcmdentry", "schref"}),
                  commands());
        ASSERT_EQ(2u, historyRows().size());
        EXPECT_EQ("11000011 30 40 " + toMs932("閲覧先登録不可のため登録できません"),
                  historyRows().back());
    }

    // Unread (refused, or answered without it): no write and no row; a refused read is tried
    // again by the next write, an answer without it is not.
    const struct {
        const char* name;
        std::vector<std::string> fault;
        std::vector<std::string> sent;
    } unread[] = {
        {"refused", {"ng", "--cmd", "schpsetgen", "--count", "2"}, {"schpsetgen", "schpsetgen"}},
        {"answered without it",
         {"raw", "--cmd", "schpsetgen", "--body", R"({"status":"ok","unit":"30"})"},
         {"schpsetgen"}},
    };
    for (const auto& c : unread) {
        clearRequestLog();
        addFault(c.fault);
        const size_t before = storedCount();
        const size_t rows = historyRows().size();
        HvTAPIClient client;
        HvTUser user = taro();
        user.setAccessAdd("1");
        HvTSchUser added = secret(own("", "20240410", "20240410"));
        EXPECT_TRUE(client.addSchedule(user, added)) << c.name;
        HvTSchUser meeting = secret(own("101", "20240410", "20240410"));
        meeting.setDetail("changed");
        EXPECT_TRUE(client.updateSchedule(user, meeting, "3", "")) << c.name;
        EXPECT_EQ(c.sent, commands()) << c.name;
        EXPECT_EQ(before, storedCount()) << c.name;
        EXPECT_NE("changed", stored("101").at("fields").get("detail").to_str()) << c.name;
        EXPECT_EQ(rows, historyRows().size()) << c.name;
        QmsyTest::seedTool({"faults", "--clear", "--dir", stateDir()});
    }
    const std::string text = logText();
    EXPECT_EQ(2u, occurrences(text,
                              "[E][test] - USERSID[7] The user's permission to restrict a "
                              "schedule's disclosure could not be read: the schedule is "
                              "not registered\n"));
    EXPECT_EQ(2u, occurrences(text,
                              "[E][test] - USERSID[7] The user's permission to restrict a "
                              "schedule's disclosure could not be read: the schedule is "
                              "not changed\n"));
}

// After the groupware accepted a write, a date to delete that is no day is passed over: the
// write stays a success, so that nothing is entered twice, and its record, which the
// groupware does not hold as it stands, is not cached.
TEST_P(HvTAPIClientScheduleWriteTest, ADateToDeleteThatIsNoDayIsPassedOver) {
    useSchedules();
    WritingClient client;
    HvTUser user = taro();
    user.setOpenPerm("1");
    const size_t before = storedCount();
    HvTSchUser schedule = weekly("");
    schedule.deleteDates = {"2024-04-22", "20240408"};
    EXPECT_FALSE(client.addSchedule(user, schedule));
    EXPECT_EQ(before + 1, storedCount());
    EXPECT_EQ(0u, client.getScheduleCache().count(schedule.getId()));
    EXPECT_EQ("[\"20240408\"]",
              picojson::value(stored(schedule.getId()).at("deleted")).serialize());

    HvTSchUser series = weekly("103");
    series.setStartDate("20240101");
    series.setEndDate("20241231");
    series.deleteDates = {"20240415", "x"};
    EXPECT_FALSE(client.updateSchedule(user, series, "3", ""));
    EXPECT_EQ(0u, client.getScheduleCache().count("103"));
    EXPECT_EQ("[\"20240408\",\"20240415\"]",
              picojson::value(stored("103").at("deleted")).serialize());

    const std::string text = logText();
    const std::string passed =
        "[W][test] - USERSID[7] A date to delete from the repeating schedule is not a date, "
        "passed over: ";
    EXPECT_EQ(1u, occurrences(text, passed + "2024-04-22\n"));
    EXPECT_EQ(1u, occurrences(text, passed + "x\n"));
}

// An add answered "ok" without a schedule id is not registered: nothing more is sent for
// it and nothing is cached.
TEST_P(HvTAPIClientScheduleWriteTest, AnAddAnsweredWithoutAnIdFails) {
    useSchedules();
    WritingClient client;
    HvTUser user = taro();
    user.setAccessAdd("1");
    user.setOpenPerm("1");
    addFault({"raw", "--cmd", "schcmdentry", "--count", "1", "--body", R"({"status":"ok"})"});
    HvTSchUser schedule = weekly("");
    schedule.deleteDates = {"20240408"};
    EXPECT_TRUE(client.addSchedule(user, schedule));
    EXPECT_EQ((std::vector<std::string>{"schcmdentry"}), commands());
    EXPECT_EQ("", schedule.getId());
    EXPECT_TRUE(client.getScheduleCache().empty());
    EXPECT_EQ(1u, occurrences(logText(),
                              "[E][test] - USERSID[7] The groupware answered the "
                              "schedule entry \"ok\" without a schedule id: taken as "
                              "not registered\n"));
    EXPECT_EQ(0u, occurrences(logText(), toMs932("スケジュール情報登録API問い合わせが成功")));
}

// Deleting occurrences of a series leaves the rest of it to be read by id; only the whole
// schedule going makes its id gone.
TEST_P(HvTAPIClientScheduleWriteTest, APartialDeleteLeavesTheSeriesReadable) {
    useSchedules();
    WritingClient client;
    HvTUser user = taro();
    std::map<std::string, HvTSchUser> read;
    ASSERT_FALSE(client.getSchedulesById(read, user, {"103"}));
    HvTSchUser series = read.at("103");

    // No permission to delete one date: nothing sent, nothing forgotten.
    HvTSchUser forbidden = series;
    forbidden.setAccessDel("0");
    EXPECT_FALSE(client.deleteSchedule(user, forbidden, "1", "20240415"));
    EXPECT_EQ(1u, client.getScheduleCache().count("103"));

    const struct {
        const char* kind;
        const char* date;
        bool gone;
        const char* lastDeleted;  // of the series read afterwards
        const char* endDate;
    } cases[] = {
        {"1", "20240415", false, "20240415", "20241231"},
        {"2", "20240701", false, "20240415", "20240630"},
        {"3", "", true, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(client.deleteSchedule(user, series, c.kind, c.date)) << c.kind;
        EXPECT_EQ(c.gone ? 1u : 0u, client.getDeletedScheduleIds().count("103")) << c.kind;
        clearRequestLog();
        read.clear();
        EXPECT_FALSE(client.getSchedulesById(read, user, {"103"})) << c.kind;
        ASSERT_EQ(c.gone ? 0u : 1u, read.count("103")) << c.kind;
        EXPECT_EQ(c.gone ? 0u : 2u, commands().size()) << "the record and its deleted dates";
        if (!c.gone) {
            series = read.at("103");
            EXPECT_EQ(c.lastDeleted, *series.deleteDates.rbegin()) << c.kind;
            EXPECT_EQ(c.endDate, series.getEndDate()) << c.kind;
        }
    }
}

// Deleting a date of a schedule that does not repeat would delete the schedule just written:
// its dates to delete are passed over, with a warning, on add and on update.
TEST_P(HvTAPIClientScheduleWriteTest, DatesToDeleteOfAScheduleThatDoesNotRepeatArePassedOver) {
    useSchedules();
    WritingClient client;
    HvTUser user = taro();
    user.setAccessAdd("1");
    user.setOpenPerm("1");
    HvTSchUser added = own("", "20240410", "20240410");
    added.deleteDates = {"20240410"};
    EXPECT_FALSE(client.addSchedule(user, added));
    ASSERT_FALSE(added.getId().empty());
    HvTSchUser meeting = own("101", "20240410", "20240410");
    meeting.setDetail("changed");
    meeting.deleteDates = {"20240410", "20240411"};
    EXPECT_FALSE(client.updateSchedule(user, meeting, "3", ""));
    EXPECT_EQ((std::vector<std::string>{"schcmdentry", "schref", "schcmdentry", "schref"}),
              commands());
    EXPECT_FALSE(stored(added.getId()).empty());
    EXPECT_EQ("changed", stored("101").at("fields").get("detail").to_str());
    const std::string passed =
        "[W][test] - USERSID[7] The schedule does not repeat: its dates to delete are passed "
        "over: ";
    EXPECT_EQ(1u, occurrences(logText(), passed + "20240410\n"));
    EXPECT_EQ(1u, occurrences(logText(), passed + "20240410,20240411\n"));
    EXPECT_EQ(0u, client.getDeletedScheduleIds().count("101"));
}

// A deletion the groupware answers "schedule unknown" (-10008): a whole deletion is done (as
// when a first sending was carried out and its answer lost), a partial one is not, and its
// cached record is dropped.
TEST_P(HvTAPIClientScheduleWriteTest, ADeletionOfAScheduleTheGroupwareDoesNotKnow) {
    useSchedules();
    WritingClient client;
    HvTUser user = taro();
    std::map<std::string, HvTSchUser> read;
    ASSERT_FALSE(client.getSchedulesById(read, user, {"101", "103"}));

    // Carried out, answered with nothing, sent again after a new login: -10008.
    addFault({"lost", "--cmd", "schdel", "--count", "1"});
    HvTSchUser meeting = read.at("101");
    EXPECT_FALSE(client.deleteSchedule(user, meeting, "3", ""));
    EXPECT_TRUE(stored("101").empty());
    EXPECT_EQ(0u, client.getScheduleCache().count("101"));
    EXPECT_EQ(1u, client.getDeletedScheduleIds().count("101"));
    HvTSchUser unknown = own("999", "20240410", "20240410");
    EXPECT_FALSE(client.deleteSchedule(user, unknown, "1", "20240410")) << "whole: no repeat";
    EXPECT_EQ(1u, client.getDeletedScheduleIds().count("999"));

    // The series went whole meanwhile (another client): deleting one of its dates fails, and
    // the next read by id finds it gone.
    HvTAPIClient other;
    HvTUser again = taro();
    HvTSchUser series = read.at("103");
    ASSERT_FALSE(other.deleteSchedule(again, series, "3", ""));
    EXPECT_TRUE(client.deleteSchedule(user, series, "1", "20240415"));
    EXPECT_EQ(0u, client.getScheduleCache().count("103"));
    EXPECT_EQ(0u, client.getDeletedScheduleIds().count("103"));
    std::map<std::string, HvTSchUser> after;
    EXPECT_FALSE(client.getSchedulesById(after, user, {"103"}));
    EXPECT_TRUE(after.empty());
    EXPECT_EQ(1u, client.getDeletedScheduleIds().count("103"));

    const std::string text = logText();
    EXPECT_EQ(1u, occurrences(text,
                              "[W][test] - USERSID[7] The groupware does not know the "
                              "schedule 101 (-10008): it is taken as deleted\n"));
    EXPECT_EQ(1u, occurrences(text,
                              "[W][test] - USERSID[7] The groupware does not know the "
                              "schedule 999 (-10008): it is taken as deleted\n"));
    EXPECT_EQ(0u, occurrences(text, "schedule 103 (-10008)"));
    EXPECT_NE(
        std::string::npos,
        text.find("[E][test] - USERSID[7] " +
                  toMs932("スケジュール情報削除API問い合わせが失敗\\nエラーコード -10008：")));
}

// After a write the cache holds what the groupware holds, or nothing, so that a read by id
// fetches it: not the record as asked when a date to delete stayed (refused, or outside the
// period) or when occurrences of a series were changed.
TEST_P(HvTAPIClientScheduleWriteTest, TheCacheHoldsWhatTheGroupwareHolds) {
    useSchedules();
    WritingClient client;
    HvTUser user = taro();
    user.setAccessAdd("1");
    user.setOpenPerm("1");

    // One date to delete refused, one outside the period.
    addFault({"ng", "--cmd", "schdel", "--count", "1"});
    HvTSchUser refused = weekly("");
    refused.deleteDates = {"20240408", "20240422"};
    EXPECT_FALSE(client.addSchedule(user, refused));
    HvTSchUser outside = weekly("");
    outside.setEndDate("20240730");
    outside.deleteDates = {"20240729"};
    EXPECT_FALSE(client.addSchedule(user, outside));
    // The change of one occurrence takes it out of the series.
    HvTSchUser occurrence = weekly("103");
    occurrence.setStartDate("20240415");
    occurrence.setEndDate("20240415");
    EXPECT_FALSE(client.updateSchedule(user, occurrence, "1", "20240415"));
    // Every date deleted: cached as written.
    HvTSchUser done = weekly("");
    done.deleteDates = {"20240415"};
    EXPECT_FALSE(client.addSchedule(user, done));

    for (const HvTSchUser* written : {&refused, &outside, &occurrence}) {
        EXPECT_EQ(0u, client.getScheduleCache().count(written->getId())) << written->getId();
    }
    EXPECT_EQ(1u, client.getScheduleCache().count(done.getId()));
    clearRequestLog();
    std::map<std::string, HvTSchUser> read;
    ASSERT_FALSE(client.getSchedulesById(read, user, {refused.getId(), "103"}));
    EXPECT_EQ("20240422", QmsyTest::joined(read.at(refused.getId()).deleteDates));
    EXPECT_EQ("20240101", read.at("103").getStartDate()) << "the series, not the occurrence";
    EXPECT_EQ(1u, read.at("103").deleteDates.count("20240415"));
    EXPECT_FALSE(commands().empty());
}

// The permission to restrict a disclosure is remembered per groupware user: users acting on
// sessions without a login id do not share it, and one known by neither its groupware id nor a
// users row has it read each time.
TEST_P(HvTAPIClientScheduleWriteTest, TheOpenPermissionBelongsToOneUser) {
    useSchedules();
    HvTAPIClient client;
    const auto onSession = [&client](const std::string& login, bool keepId) {
        HvTUser user = QmsyTest::seededUser(login);
        EXPECT_FALSE(client.authenticate(user));
        user.setLoginId("");
        user.setPassword("");
        if (!keepId) {
            user.setId("");
        }
        return user;
    };
    const auto secretChange = [](const std::string& detail) {
        HvTSchUser meeting = own("101", "20240410", "20240410");
        meeting.setPublicLevel("secret");
        meeting.setDetail(detail);
        return meeting;
    };
    HvTUser admin = onSession("admin", true);
    HvTUser taroUser = onSession("taro", true);
    clearRequestLog();
    HvTSchUser first = secretChange("admin's");
    EXPECT_FALSE(client.updateSchedule(admin, first, "3", ""));
    EXPECT_EQ("secret", stored("101").at("fields").get("public_level").to_str());
    HvTSchUser second = secretChange("taro's");
    EXPECT_FALSE(client.updateSchedule(taroUser, second, "3", ""));
    EXPECT_EQ("open", stored("101").at("fields").get("public_level").to_str())
        << "taro may not restrict";
    EXPECT_EQ("taro's", stored("101").at("fields").get("detail").to_str());
    HvTUser adminAgain = onSession("admin", true);
    HvTSchUser third = secretChange("admin's again");
    EXPECT_FALSE(client.updateSchedule(adminAgain, third, "3", ""));
    EXPECT_EQ((std::vector<std::string>{"schpsetgen", "schcmdentry", "schref", "schpsetgen",
                                        "schcmdentry", "schref", "schcmdentry", "schref"}),
              commands());

    // Known by neither: read for each.
    clearRequestLog();
    for (int round = 0; round < 2; ++round) {
        HvTUser anonymous = onSession("taro", false);
        clearRequestLog();
        HvTSchUser change = secretChange("anonymous");
        EXPECT_FALSE(client.updateSchedule(anonymous, change, "3", ""));
        EXPECT_EQ((std::vector<std::string>{"schpsetgen", "schcmdentry", "schref"}), commands())
            << round;
    }
}

INSTANTIATE_TEST_SUITE_P(Transports, HvTAPIClientScheduleWriteTest, ::testing::Bool(),
                         QmsyTest::StandinClientTest::transportName);

class HvTAPIClientScheduleWriteScriptedTest : public QmsyTest::TamberTest {
  protected:
    // A user with a session, so that no login comes first, who may add and restrict.
    static HvTUser sessionUser() {
        HvTUser user;
        user.setRssId("sid");
        user.setSToken("tok");
        user.setAccessAdd("1");
        user.setOpenPerm("1");
        return user;
    }
};

TEST_F(HvTAPIClientScheduleWriteScriptedTest, NetworkFailures) {
    clock_.setMillis(QmsyTest::APRIL_15_2024_NOON);
    ScriptedHttpServer server({ScriptedHttpServer::reply(200, R"({"status":"ok","sid":"77"})"),
                               ScriptedHttpServer::closeAndStop()});
    writeIni("HOST_URI=http://127.0.0.1:" + std::to_string(server.port()));
    WritingClient client;
    HvTUser user = sessionUser();

    // Registered, then the times cannot be read: still registered.
    HvTSchUser schedule = own("", "20240410", "20240410");
    EXPECT_FALSE(client.addSchedule(user, schedule));
    EXPECT_EQ("77", schedule.getId());
    EXPECT_EQ(1u, client.getScheduleCache().count("77"));
    const std::string failure = "USERSID[-1] " +
                                toMs932("スケジュール情報登録API問い合わせが失敗\\n") +
                                "Connection refused(" + std::to_string(ECONNREFUSED) + ")";
    EXPECT_EQ(1u, occurrences(logText(), failure));

    // Not sent at all.
    HvTSchUser other = own("", "20240410", "20240410");
    EXPECT_TRUE(client.addSchedule(user, other));
    EXPECT_EQ(2u, occurrences(logText(), failure));
    HvTSchUser meeting = own("101", "20240410", "20240410");
    EXPECT_TRUE(client.updateSchedule(user, meeting, "3", ""));
    EXPECT_TRUE(client.deleteSchedule(user, meeting, "3", ""));
    const std::string text = logText();
    EXPECT_NE(std::string::npos,
              text.find(toMs932("スケジュール情報更新API問い合わせが失敗\\nConnection refused(")));
    EXPECT_NE(std::string::npos,
              text.find(toMs932("スケジュール情報削除API問い合わせが失敗\\nConnection refused(")));
}

// No whole answer of the groupware's (the connection closed without one, a reply cut off, a
// gateway's empty error), or an HTTP 200 whose body is no reply of the groupware's (a proxy's
// page, header lines a web server passed on as the body): an entry (schedule or memo) is not
// sent again and the log says it may or may not have been stored. A deletion, which may come
// twice, is sent again when no answer came, and fails at the first sending on a reply it
// cannot read.
TEST_F(HvTAPIClientScheduleWriteScriptedTest, AnEntryNotAnsweredIsNotSentAgain) {
    clock_.setMillis(QmsyTest::APRIL_15_2024_NOON);
    HvTUser user = sessionUser();
    const std::string ok = R"({"status":"ok","sid":"77"})";
    const struct {
        const char* name;
        // Whether it failed.
        std::function<bool(MemoClient& client)> operation;
        const char* command;
        bool entry;
    } cases[] = {
        {"add",
         [&user](MemoClient& client) {
             HvTSchUser schedule = own("", "20240410", "20240410");
             return client.addSchedule(user, schedule);
         },
         "schcmdentry", true},
        {"update",
         [&user](MemoClient& client) {
             HvTSchUser series = weekly("103");
             return client.updateSchedule(user, series, "1", "20240415");
         },
         "schcmdentry", true},
        {"memo",
         [&user](MemoClient& client) {
             Qmsy::Entity::HvTMemo memo;
             memo.setMemo("m");
             memo.otherTo.insert("1");
             return client.entryMemo(user, memo);
         },
         "memocmdentry", true},
        {"delete",
         [&user](MemoClient& client) {
             HvTSchUser meeting = own("101", "20240410", "20240410");
             return client.deleteSchedule(user, meeting, "3", "");
         },
         "schdel", false},
    };
    const struct {
        const char* name;
        ScriptedHttpServer::Step step;
        bool answered;  // a whole reply, which is no groupware's
    } firsts[] = {
        {"closed", ScriptedHttpServer::close(), false},
        {"head cut", ScriptedHttpServer::rawAndClose("HTTP/1.1 200 OK\r\nContent-Type: a/b\r\n"),
         false},
        {"body cut",
         ScriptedHttpServer::rawAndClose("HTTP/1.1 200 OK\r\nContent-Length: 26\r\n\r\n" +
                                         ok.substr(0, 10)),
         false},
        {"gateway's 502", ScriptedHttpServer::reply(502, ""), false},
        {"gateway's 504", ScriptedHttpServer::reply(504, ""), false},
        {"a proxy's page",
         ScriptedHttpServer::reply(200, "<html><body><h1>Proxy Error</h1></body></html>"), true},
        {"header lines as the body",
         ScriptedHttpServer::reply(200, "Content-Type: application/json; charset=UTF-8\r\n" + ok),
         true},
    };
    for (const auto& first : firsts) {
        for (const auto& c : cases) {
            const std::string label = std::string(first.name) + ", " + c.name;
            ScriptedHttpServer server({first.step, ScriptedHttpServer::reply(200, ok),
                                       ScriptedHttpServer::reply(200, ok),
                                       ScriptedHttpServer::reply(200, ok)});
            writeIni("HOST_URI=http://127.0.0.1:" + std::to_string(server.port()));
            MemoClient client;
            const std::string uncertain = "[E][test] - USERSID[-1] " + std::string(c.command) +
                                          " was sent but not answered: the entry may or may not "
                                          "have been stored; it is not sent again\n";
            const size_t before = occurrences(logText(), uncertain);
            const bool sentAgain = !c.entry && !first.answered;
            EXPECT_EQ(!sentAgain, c.operation(client)) << label << ": failed";
            const std::vector<std::string> bodies = server.bodies();
            ASSERT_EQ(sentAgain ? 2u : 1u, bodies.size()) << label;
            EXPECT_EQ(bodies.front(), bodies.back()) << label;
            EXPECT_EQ(before + (c.entry ? 1 : 0), occurrences(logText(), uncertain)) << label;
        }
    }
}

// Behind a proxy too, an entry whose reply head the connection's end cut (after a header
// line) is not sent again and fails as not answered: plain HTTP sent to the proxy, and TLS
// through the proxy's tunnel. Read as a dropped session, the cut head would lead to a new
// login and a second sending, for which the replies after it stand ready.
TEST_F(HvTAPIClientScheduleWriteScriptedTest, AnEntryCutBehindAProxyIsNotSentAgain) {
    clock_.setMillis(QmsyTest::APRIL_15_2024_NOON);
    const std::string cut = "HTTP/1.1 200 OK\r\nContent-Type: a/b\r\n";
    const std::string login = R"({"status":"ok","id":"2","rssid":"sid2","STOKEN":"tok2"})";
    const std::string ok = R"({"status":"ok","sid":"77"})";
    HvTUser user = sessionUser();
    user.setLoginId("taro");
    user.setPassword("pw");
    const std::string notAnswered =
        "[E][test] - USERSID[-1] schcmdentry was sent but not answered: the entry may or may not "
        "have been stored; it is not sent again\n";
    const auto addCut = [&](const std::string& label, const std::string& settings) {
        writeIni(settings);
        const size_t before = occurrences(logText(), notAnswered);
        WritingClient client;
        HvTSchUser schedule = own("", "20240410", "20240410");
        EXPECT_TRUE(client.addSchedule(user, schedule)) << label << ": failed";
        EXPECT_EQ("", schedule.getId()) << label;
        EXPECT_EQ(before + 1, occurrences(logText(), notAnswered)) << label;
        EXPECT_EQ(0u, occurrences(logText(), toMs932("認証情報の期限切れのため再認証処理を実行")))
            << label << ": no new login";
        EXPECT_EQ(0u, occurrences(logText(), "sent again: an entry may result twice")) << label;
    };
    {
        ScriptedHttpServer proxy({ScriptedHttpServer::rawAndClose(cut),
                                  ScriptedHttpServer::reply(200, login),
                                  ScriptedHttpServer::reply(200, ok)});
        addCut("http", "HOST_URI=http://gw.test/\nHV_PROXY_URI=http://127.0.0.1:" +
                           std::to_string(proxy.port()));
        EXPECT_EQ(1u, proxy.bodies().size()) << "http";
    }
    {
        const QmsyTest::TunnelProxy proxy;
        const QmsyTest::TestCertificates certificates =
            QmsyTest::makeTestCertificates(dir_.file("peer"), "gw.test");
        const QmsyTest::TrustedAuthority trusted(certificates.caFile, "");
        ScriptedHttpServer peer(
            {ScriptedHttpServer::rawAndClose(cut), ScriptedHttpServer::closingReply(200, login),
             ScriptedHttpServer::closingReply(200, ok)},
            certificates.certificateFile, certificates.keyFile);
        const std::string target = "gw.test:" + std::to_string(peer.port());
        addCut("https", "HOST_URI=https://" + target +
                            "\nHV_PROXY_URI=http://127.0.0.1:" + std::to_string(proxy.port()));
        EXPECT_EQ(std::vector<std::string>{target}, proxy.targets()) << "one tunnel";
        EXPECT_EQ(1u, peer.bodies().size()) << "the replies after the cut head were not asked for";
    }
}

// An entry goes on a connection no earlier request used, while the one kept alive from the
// request before it, an earlier call's or the login of the entry's own call, is still open: one
// that the server closed right after its last reply, without saying so, is never taken for a lost
// answer. The read after it goes on the entry's connection, kept alive.
TEST_F(HvTAPIClientScheduleWriteScriptedTest, AnEntryGoesOnANewConnection) {
    clock_.setMillis(QmsyTest::APRIL_15_2024_NOON);
    const std::string login = R"({"status":"ok","id":"2","rssid":"sid2","STOKEN":"tok2"})";
    const struct {
        const char* label;
        bool withSession;
        std::vector<std::string> seen;
    } cases[] = {
        {"after an earlier call", true, {"1 schpsetgen", "2 schcmdentry", "2 schref"}},
        {"after the call's own login", false, {"1 certify", "2 schcmdentry", "2 schref"}},
    };
    for (const auto& c : cases) {
        const std::string label = c.label;
        try {
            ScriptedHttpServer server(
                {ScriptedHttpServer::reply(200, c.withSession ? R"({"status":"ok"})" : login),
                 ScriptedHttpServer::reply(200, R"({"status":"ok","sid":"78"})"),
                 ScriptedHttpServer::reply(200, R"({"status":"ok"})")});
            writeIni("HOST_URI=http://127.0.0.1:" + std::to_string(server.port()));
            WritingClient client;
            HvTUser user = sessionUser();
            if (c.withSession) {
                client.getGeneralSettings(user);
            } else {
                user.setRssId("");
                user.setSToken("");
                user.setLoginId("taro");
                user.setPassword("pw");
            }
            HvTSchUser schedule = own("", "20240410", "20240410");
            EXPECT_FALSE(client.addSchedule(user, schedule)) << label;
            EXPECT_EQ("78", schedule.getId()) << label;
            EXPECT_EQ(c.seen, QmsyTest::commandsByConnection(server)) << label;
        } catch (const std::exception& e) {
            ADD_FAILURE() << label << ": " << e.what();
        }
    }
}

}  // namespace
