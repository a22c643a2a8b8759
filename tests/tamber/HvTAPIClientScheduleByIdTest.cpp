/*
 * Tests reading schedules by id through the client's cache, the single-schedule read, the visitor
 * fields from the edit pages and the general settings. The reads run against a seeded server whose
 * faults drop, corrupt or refuse given commands. Every parameterised test seeds the same five
 * schedules, so each expectation follows from that seed and from the fixture's pinned today.
 * Results are checked against the request log and the log text. The later cases show that a read
 * answered only in part leaves both the cache and the set of gone ids empty, and that a refused
 * connection is logged with its errno.
 */
#include <cerrno>
#include <functional>

#include "client/tamber/HvTAPIClient.h"
#include "client/tamber/api/HvTAPIException.h"
#include "runtime/Exception.h"
#include "runtime/Ms932.h"
#include "tests/support/ScriptedHttpServer.h"
#include "tests/tamber/ScheduleTestSupport.h"

using Qmsy::toMs932;

namespace {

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

// Makes the protected cache and the set of ids known to be gone visible, so the tests can check
// what a read leaves behind.
class ReadingClient : public HvTAPIClient {
  public:
    using HvTAPIClient::getDeletedScheduleIds;
    using HvTAPIClient::getScheduleCache;
};

class HvTAPIClientScheduleByIdTest : public QmsyTest::PinnedTodayTest {
  protected:
    // Seed for taro: 103 is a weekly series with deleted dates 20240101 and 20240408, 107 repeats
    // on listed dates, 9 and 12 are single days, and 201 belongs to admin.
    static constexpr const char* SCHEDULES = R"("schedules": [
  {"id": "12", "entry": "taro", "startdate": "20240410", "detail": "訪問",
   "visit_contact": "佐藤 <営業>", "visit_location": "A&B", "visit_note": "n=1"},
  {"id": "9", "entry": "taro", "startdate": "20240411"},
  {"id": "103", "entry": "taro", "startdate": "20240101", "enddate": "20241231", "repeat": "w",
   "interval": "1", "everyweekday": "1000000", "deleted": ["20240101", "20240408"]},
  {"id": "107", "entry": "taro", "startdate": "20240402", "enddate": "20240520", "repeat": "r",
   "dates": ["20240402", "20240520"]},
  {"id": "201", "entry": "admin", "startdate": "20240410"}],
  "scheduleSettings": {"taro": {"unit": "15", "openperm": "0"}})";

    void useSchedules() { useStandin(QmsyTest::standardSeed(SCHEDULES)); }
    // Keeps only the schedule commands of each logged request, one comma-joined string per
    // request.
    std::vector<std::string> requests() const { return QmsyTest::scheduleRequests(requestLog()); }
};

TEST_P(HvTAPIClientScheduleByIdTest, ReadsThroughTheCacheWithDeletedDates) {
    useSchedules();
    ReadingClient client;
    HvTUser user = QmsyTest::seededUser("taro");
    std::map<std::string, HvTSchUser> records;
    // Returns false although 999 is not found: the missing id is left out of the result and
    // recorded as gone instead.
    EXPECT_FALSE(client.getSchedulesById(records, user, {"12", "103", "999"}));
    EXPECT_EQ("[103][12]", keys(records));
    const HvTSchUser& series = records.at("103");
    // The logged period is 20240315-20240715, so 20240101 falls before it and only 20240408 is
    // kept.
    EXPECT_EQ("20240408", joined(series.deleteDates)) << "within the period only";
    EXPECT_EQ(series.deleteDates, series.serverDeleteDates);
    EXPECT_TRUE(records.at("12").deleteDates.empty());
    EXPECT_EQ("[103][12]", keys(client.getScheduleCache()));
    EXPECT_EQ("999", joined(client.getDeletedScheduleIds()));
    const std::vector<std::string> sent = requests();
    ASSERT_EQ(2u, sent.size());
    // All three ids go out in one request, in the set's text order.
    EXPECT_EQ("schref 103,schref 12,schref 999", sent[0]);
    // The 123 days from 20240315 to 20240715 are cut into 8 two-week views (112 days), then one
    // week view and 4 single days for the 11 left: 13 views for the weekly series 103.
    EXPECT_EQ(13u, occurrences(sent[1], "schprivate")) << sent[1];
    std::string text = logText();
    EXPECT_NE(std::string::npos,
              text.find("[D][test] - USERSID[-1] " +
                        toMs932("▼スケジュール情報取得開始（ID=103,12,999）") + "\n"));
    EXPECT_NE(std::string::npos,
              text.find("[D][test] - USERSID[-1] " +
                        toMs932("スケジュール(詳細情報取得)の除外日取得の期間:") +
                        "20240315-20240715\n"));
    EXPECT_EQ(1u, occurrences(text, "[W][test] - USERSID[-1] Schedule is not found (ID=999)\n"));
    EXPECT_EQ(1u, occurrences(text, toMs932("▲スケジュール情報取得終了 (")));

    // Cached and known-gone ids need no request and write no line.
    clearRequestLog();
    std::map<std::string, HvTSchUser> again;
    EXPECT_FALSE(client.getSchedulesById(again, user, {"12", "999"}));
    EXPECT_EQ("[12]", keys(again));
    EXPECT_TRUE(requests().empty());
    EXPECT_EQ(text, logText());

    // Listed dates and single days ask for no deletion dates.
    std::map<std::string, HvTSchUser> plain;
    // Only 107 and 9 are requested, since 12 is cached; neither needs deletion dates, so the
    // period line is still written only once.
    EXPECT_FALSE(client.getSchedulesById(plain, user, {"107", "9", "12"}));
    EXPECT_EQ("[107][12][9]", keys(plain));
    EXPECT_EQ((std::vector<std::string>{"schref 107,schref 9"}), requests());
    EXPECT_EQ(1u, occurrences(logText(), toMs932("除外日取得の期間")));

    // 31 ids: 30 in plain text order, then the last.
    clearRequestLog();
    std::set<std::string> many;
    // The set orders the ids as text, "500" to "530"; the first 30 fill one request and "530" goes
    // alone in a second.
    for (int id = 500; id <= 530; ++id) {
        many.insert(std::to_string(id));
    }
    std::map<std::string, HvTSchUser> none;
    EXPECT_FALSE(client.getSchedulesById(none, user, many));
    EXPECT_TRUE(none.empty());
    ASSERT_EQ(2u, requests().size());
    EXPECT_EQ(30u, occurrences(requests()[0], "schref"));
    EXPECT_EQ("schref 530", requests()[1]);
    // The 31 unknown ids plus 999 from the first read.
    EXPECT_EQ(32u, client.getDeletedScheduleIds().size());
}

TEST_P(HvTAPIClientScheduleByIdTest, OneScheduleOrAnException) {
    useSchedules();
    ReadingClient client;
    HvTUser user = QmsyTest::seededUser("taro");
    HvTSchUser record;
    // Fills the record from schedule 12.
    client.getSchedule(record, user, "12");
    EXPECT_EQ("訪問", record.getDetail());
    client.getSchedule(record, user, "888");
    EXPECT_EQ("12", record.getId()) << "a schedule the groupware does not return changes nothing";

    // Answers the next schref with "ng"; getSchedule turns this into a Qmsy::Exception naming the
    // id with code 0, and leaves the record as it was.
    addFault({"ng", "--cmd", "schref", "--count", "1", "--errorno", "-2", "--errormessage", "x"});
    try {
        client.getSchedule(record, user, "9");
        FAIL() << "no exception";
    } catch (const Qmsy::Exception& e) {
        EXPECT_EQ(toMs932("ERROR[スケジュール情報の取得に失敗しました。] SID[9]"), e.message());
        EXPECT_EQ(0, e.code());
    }
    EXPECT_EQ("12", record.getId());
    EXPECT_EQ(0u, client.getDeletedScheduleIds().count("9")) << "a failed read proves nothing";
    const std::string text = logText();
    EXPECT_NE(std::string::npos, text.find("[E][test] - ERROR[Halvern's API Exception: "
                                           "HvTAPIClient::getSchUsers api failed]\n"));
    // Each of the three calls writes the closing line, the failed one included.
    EXPECT_EQ(3u, occurrences(text, toMs932("▲スケジュール情報取得終了 (")));
}

TEST_P(HvTAPIClientScheduleByIdTest, VisitorFieldsFromTheEditPages) {
    useSchedules();
    HvTAPIClient client;
    HvTUser user = QmsyTest::seededUser("taro");
    std::map<std::string, HvTSchUser> records;
    // Record 9 carries a note so the test can show the result is built apart from the argument.
    records["12"].setId("12");
    records["9"].setId("9");
    records["9"].setVisitNote("kept?");
    records["201"].setId("201");
    records["201"].setVisitNote("theirs");
    const auto filled = client.getSchUsersAdditionalData(user, records);
    // One request with a schmod per id, in the map's key order.
    EXPECT_EQ((std::vector<std::string>{"schmod 12,schmod 201,schmod 9"}), requests());
    EXPECT_EQ("佐藤 &lt;営業&gt;", filled.at("12").getVisitContact());
    EXPECT_EQ("A&amp;B", filled.at("12").getVisitLocation()) << "entities stay as they are";
    EXPECT_EQ("n=1", filled.at("12").getVisitNote());
    EXPECT_EQ("", filled.at("9").getVisitNote()) << "the page's empty input is its value";
    EXPECT_EQ("theirs", filled.at("201").getVisitNote()) << "-2179: not editable, kept";
    EXPECT_EQ("kept?", records.at("9").getVisitNote()) << "the argument is not changed";

    // Only sid 9 is answered "ng", yet the whole call throws; the logged message keeps its <br>
    // tag.
    addFault({"ng", "--cmd", "schmod", "--sid", "9", "--count", "1", "--errorno", "-1",
              "--errormessage", "壊れた<br>ページ"});
    try {
        client.getSchUsersAdditionalData(user, records);
        FAIL() << "no exception";
    } catch (const HvTAPIException& e) {
        EXPECT_EQ("HvTAPIClient::getSchUsersAdditionalData api failed", e.message());
    }
    const std::string text = logText();
    EXPECT_NE(std::string::npos,
              text.find("[E][test] - USERSID[-1] " +
                        toMs932("追加情報取得のためのスケジュール変更情報取得API問い合わせが失敗\\n"
                                "エラーコード -1：壊れた<br>ページ\n")));
    // Only the first, successful call writes the success and closing lines.
    EXPECT_EQ(1u, occurrences(text, toMs932("スケジュール変更情報取得API問い合わせが成功")));
    EXPECT_EQ(1u, occurrences(text, toMs932("▲追加情報取得のためのスケジュール詳細情報取得API")));
}

TEST_P(HvTAPIClientScheduleByIdTest, GeneralSettings) {
    useSchedules();
    HvTAPIClient client;
    HvTUser user = QmsyTest::seededUser("taro");
    // The first call sends schpsetgen alone and stores unit and openperm on the user.
    client.getGeneralSettings(user);
    EXPECT_EQ("15", user.getUnit());
    EXPECT_EQ("0", user.getOpenPerm());
    EXPECT_EQ((std::vector<std::string>{"schpsetgen"}), requests());

    // A numeric unit is stored as the text "30"; a reply without openperm leaves it empty.
    addFault(
        {"raw", "--cmd", "schpsetgen", "--count", "1", "--body", R"({"status":"ok","unit":30})"});
    client.getGeneralSettings(user);
    EXPECT_EQ("30", user.getUnit());
    EXPECT_EQ("", user.getOpenPerm()) << "missing in the reply";

    // An "ng" answer, whose logged message loses its "<br />", and a body that is not JSON, logged
    // with the parser's error.
    const struct {
        std::vector<std::string> fault;
        std::string error;
    } failures[] = {
        {{"ng", "--errorno", "-1", "--errormessage", "設定<br />なし"},
         toMs932("エラーコード -1：設定なし")},
        {{"raw", "--body", "unit=15\nopenperm=1"}, "syntax error at line 1 near: unit=15"},
    };
    for (const auto& f : failures) {
        std::vector<std::string> fault = f.fault;
        fault.insert(fault.end(), {"--cmd", "schpsetgen", "--count", "1"});
        addFault(fault);
        try {
            client.getGeneralSettings(user);
            ADD_FAILURE() << "no exception";
        } catch (const HvTAPIException& e) {
            EXPECT_EQ("HvTAPIClient::getGeneralSettings failed", e.message());
            EXPECT_EQ(0, e.code());
        }
        // A failed settings read keeps the unit from before.
        EXPECT_EQ("30", user.getUnit());
        EXPECT_NE(std::string::npos,
                  logText().find("[E][test] - USERSID[-1] " +
                                 toMs932("スケジュール表示設定情報取得API問い合わせが失敗\\n") +
                                 f.error + "\n"))
            << f.error;
    }
    // Of the four calls, only the two successful ones write the closing line.
    EXPECT_EQ(2u,
              occurrences(logText(), toMs932("▲スケジュール表示設定情報取得API問い合わせ終了 (")));
}

// A multicmd reply "ok" that lacks the answer to one of its commands fails the read: no id is
// taken for gone, no occurrence for deleted, no listing for empty.
TEST_P(HvTAPIClientScheduleByIdTest, ACommandWithoutItsAnswerFailsTheRead) {
    useSchedules();
    using Read = std::function<bool(ReadingClient & client, HvTUser & user)>;
    // byId builds a read of the given ids whose result must stay empty when an answer is missing;
    // the first id labels any failure.
    const auto byId = [](const std::set<std::string>& ids) {
        return [ids](ReadingClient& client, HvTUser& user) {
            std::map<std::string, HvTSchUser> records;
            const bool failed = client.getSchedulesById(records, user, ids);
            EXPECT_TRUE(records.empty()) << *ids.begin();
            return failed;
        };
    };
    const auto personal = [](ReadingClient& client, HvTUser& user) {
        HvTSchedules schedules;
        return client.getPersonalSchedules(schedules, user, day("20240401"), day("20240630"));
    };
    const struct {
        const char* name;
        std::vector<std::string> fault;
        Read read;
    } cases[] = {
        {"a record", {"drop", "--cmd", "schref", "--sid", "9"}, byId({"12", "9"})},
        {"a view of the deletion dates",
         {"drop", "--cmd", "schprivate", "--skip", "3"},
         byId({"103"})},
        {"a view of the list", {"drop", "--cmd", "schprivate", "--skip", "1"}, personal},
        {"the settings", {"drop", "--cmd", "schpsetgen"}, personal},
        {"a record of the list", {"drop", "--cmd", "schref", "--sid", "103"}, personal},
        {"a view of the dump",
         {"drop", "--cmd", "schprivate"},
         [](ReadingClient& client, HvTUser& user) {
             HvTSchedules schedules;
             // The dump read returns a number, and anything but 0 counts as failure here.
             return client.getSchedulesForDump(schedules, user, day("20240401"), day("20240630")) !=
                    0;
         }},
        {"an edit page",
         {"drop", "--cmd", "schmod", "--sid", "9"},
         [](ReadingClient& client, HvTUser& user) {
             std::map<std::string, HvTSchUser> records;
             records["12"].setId("12");
             records["9"].setId("9");
             // The thrown exception is this case's failure, so the lambda reports true itself.
             EXPECT_THROW(client.getSchUsersAdditionalData(user, records), HvTAPIException);
             return true;
         }},
    };
    // A fresh client and user per case, so nothing cached by an earlier case can hide a lost
    // answer.
    for (const auto& c : cases) {
        std::vector<std::string> fault = c.fault;
        // Each fault hits only one reply.
        fault.insert(fault.end(), {"--count", "1"});
        addFault(fault);
        ReadingClient client;
        HvTUser user = QmsyTest::seededUser("taro");
        EXPECT_TRUE(c.read(client, user)) << c.name;
        EXPECT_TRUE(client.getDeletedScheduleIds().empty()) << c.name;
        EXPECT_TRUE(client.getScheduleCache().empty()) << c.name;
        // Clears the faults so the same client's next read is answered in full.
        QmsyTest::seedTool({"faults", "--clear", "--dir", stateDir()});

        // Answered whole, the same read finds everything.
        std::map<std::string, HvTSchUser> records;
        // The same client must fetch all three ids again, including 103's deletion date, so the
        // failed read cached nothing.
        EXPECT_FALSE(client.getSchedulesById(records, user, {"12", "9", "103"})) << c.name;
        EXPECT_EQ("[103][12][9]", keys(records)) << c.name;
        EXPECT_EQ("20240408", joined(records.at("103").deleteDates)) << c.name;
    }
    const std::string text = logText();
    // No missing answer was ever logged as a schedule that is not found.
    EXPECT_EQ(0u, occurrences(text, "Schedule is not found"));
    EXPECT_NE(std::string::npos, text.find("no answer to command 1.\n"));
}

// Each parameterised test runs once for each boolean value of the fixture's parameter, named by
// transportName.
INSTANTIATE_TEST_SUITE_P(Transports, HvTAPIClientScheduleByIdTest, ::testing::Bool(),
                         QmsyTest::StandinClientTest::transportName);

class HvTAPIClientScheduleDetailsScriptedTest : public QmsyTest::TamberTest {};

TEST_F(HvTAPIClientScheduleDetailsScriptedTest, NetworkFailures) {
    // The server closes the connection and stops, so every request is refused.
    ScriptedHttpServer server({ScriptedHttpServer::closeAndStop()});
    writeIni("HOST_URI=http://127.0.0.1:" + std::to_string(server.port()));
    HvTAPIClient client;
    HvTUser user;
    // The session fields are set beforehand, so the calls go out without a login.
    user.setRssId("sid");
    user.setSToken("tok");
    user.setUnit("15");
    std::map<std::string, HvTSchUser> records;
    records["1"].setId("1");
    try {
        client.getSchUsersAdditionalData(user, records);
        FAIL() << "no exception";
    } catch (const HvTAPIException& e) {
        EXPECT_EQ("HvTAPIClient::getSchUsersAdditionalData access failed", e.message());
    }
    EXPECT_THROW(client.getGeneralSettings(user), HvTAPIException);
    // The failed settings read leaves the unit unchanged.
    EXPECT_EQ("15", user.getUnit());
    // Each failure line ends with the refusal text and its errno.
    const std::string refused = "Connection refused(" + std::to_string(ECONNREFUSED) + ")\n";
    const std::string text = logText();
    EXPECT_NE(std::string::npos,
              text.find(toMs932("スケジュール変更情報取得API問い合わせが失敗\\n") + refused));
    EXPECT_NE(std::string::npos,
              text.find(toMs932("スケジュール表示設定情報取得API問い合わせが失敗\\n") + refused));
}

}  // namespace
