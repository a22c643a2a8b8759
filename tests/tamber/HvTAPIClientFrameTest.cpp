// The log frame of every operation of the groupware client, line for line: start, outcome and
// end, on success and on a failure of the network library.
#include <cerrno>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "client/tamber/HvTAPIClient.h"
#include "client/tamber/entity/HvTMemo.h"
#include "runtime/Ms932.h"
#include "tests/support/ScriptedHttpServer.h"
#include "tests/tamber/ScheduleTestSupport.h"

using Qmsy::toMs932;

namespace {

using iCal::CICalendarDateTime;
using Qmsy::API::DateProcList;
using Qmsy::API::HvTAPIClient;
using Qmsy::Entity::HvTMemo;
using Qmsy::Entity::HvTSchedules;
using Qmsy::Entity::HvTSchUser;
using Qmsy::Entity::HvTUser;
using QmsyTest::day;

// The client with the memo entry made visible.
class FramedClient : public HvTAPIClient {
  public:
    using HvTAPIClient::entryMemo;
};

using Operation = std::function<void(FramedClient& client, HvTUser& user)>;

// A one-day schedule with both access flags "1"; id "101" matches the record in SCHEDULES, and an
// empty id is the new record that addSchedule sends.
HvTSchUser schedule(const std::string& id) {
    HvTSchUser record;
    record.setId(id);
    record.setStartDate("20240410");
    record.setEndDate("20240410");
    record.setDetail("定例会議");
    record.setAccessMod("1");
    record.setAccessDel("1");
    return record;
}

// A memo with request text, body and recipient "1" in otherTo.
HvTMemo memo() {
    HvTMemo entry;
    entry.setReqDetail("r");
    entry.setMemo("m");
    entry.otherTo.insert("1");
    return entry;
}

// Checks that `log` holds `lines` in this order, each a whole line: "L text" for a line of
// level L whose message is `text` (UTF-8, written MS932), "(N msec)" standing for any whole
// number of milliseconds.
void expectLines(const std::string& log, const std::vector<std::string>& lines,
                 const std::string& label) {
    // The search resumes after each match, so the lines must occur in the given order, while other
    // lines may fall between them.
    std::string::size_type from = 0;
    for (const std::string& line : lines) {
        std::string pattern;
        // The first character is the level letter, and from the third character on comes the
        // message, converted to MS932 before escaping; each regex metacharacter is escaped, so
        // parentheses such as those of "(階層:1)" match literally.
        for (char c : "[" + line.substr(0, 1) + "][test] - " + toMs932(line.substr(2))) {
            if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) {
                pattern += '\\';
            }
            pattern += c;
        }
        // After escaping, the placeholder reads as \(N msec\); only its first occurrence becomes a
        // digit pattern.
        const std::string anyMillis = "\\(N msec\\)";
        const auto millis = pattern.find(anyMillis);
        if (millis != std::string::npos) {
            pattern.replace(millis, anyMillis.size(), "\\([0-9]+ msec\\)");
        }
        std::smatch found;
        const std::string rest = log.substr(from);
        // ASSERT leaves this function at the first missing line, so the later lines of that case
        // go unchecked.
        ASSERT_TRUE(std::regex_search(rest, found, std::regex(pattern + "\n")))
            << label << ": no line " << line;
        from += static_cast<std::string::size_type>(found.position(0) + found.length(0));
    }
}

// Today is 2024-04-15; taro (users row 7) is logged in before each operation.
class HvTAPIClientFrameTest : public QmsyTest::PinnedTodayTest {
  protected:
    // taro's schedule of 10 April 2024.
    static constexpr const char* SCHEDULES = R"("schedules": [
  {"id": "101", "entry": "taro", "startdate": "20240410", "detail": "定例会議"}],
  "scheduleSettings": {"taro": {"unit": "15", "openperm": "1", "accessadd": "1"}})";

    // The log lines `operation` writes.
    std::string run(const Operation& operation) {
        // Each run gets a new client logged in as the seeded user; the expectation is that
        // authenticate returns false when the login succeeds.
        FramedClient client;
        HvTUser user = QmsyTest::seededUser("taro");
        // Sync id 7 is what the expected lines show as USERSID[7].
        user.setSyncUsersId(7);
        EXPECT_FALSE(client.authenticate(user));
        // Only the log text written after this length belongs to the operation.
        const std::string::size_type from = logText().size();
        operation(client, user);
        return logText().substr(from);
    }
};

// Each case pairs an operation with the lines its frame must contain, start first and end last;
// "(N msec)" marks lines that carry a duration.
TEST_P(HvTAPIClientFrameTest, EveryOperationFramedOnSuccess) {
    const struct {
        const char* name;
        Operation operation;
        std::vector<std::string> lines;
    } cases[] = {
        {"getUsersCount",
         [](FramedClient& c, HvTUser& u) { c.getUsersCount(u, "all"); },
         {"D USERSID[7] ▼ユーザ一覧情報取得API問い合わせ（件数取得）開始",
          "D USERSID[7] ユーザ一覧情報取得API問い合わせ（件数取得）が成功 件数：2",
          "D USERSID[7] ▲ユーザ一覧情報取得API問い合わせ（件数取得）終了"}},
        {"getAllUsers",
         [](FramedClient& c, HvTUser& u) { c.getAllUsers(u); },
         {"D USERSID[7] ▼ユーザ一覧情報取得API問い合わせ開始",
          "D USERSID[7] ユーザ一覧情報取得API問い合わせ (num=200,row=0)",
          "D USERSID[7] ユーザ一覧情報取得API問い合わせ 件数：2",
          "D USERSID[7] ユーザ一覧情報取得API問い合わせが成功",
          "D USERSID[7] ▲ユーザ一覧情報取得API問い合わせ終了"}},
        {"getUsers",
         [](FramedClient& c, HvTUser& u) { c.getUsers(u, "all", 1, 1); },
         {"D USERSID[7] ▼ユーザ一覧情報取得API問い合わせ開始",
          "D USERSID[7] ユーザ一覧情報取得API問い合わせ (num=1,row=1)",
          "D USERSID[7] ユーザ一覧情報取得API問い合わせが成功",
          "D USERSID[7] ▲ユーザ一覧情報取得API問い合わせ終了"}},
        {"getGroups",
         [](FramedClient& c, HvTUser& u) { c.getGroups(u); },
         {"D USERSID[7] ▼組織情報取得API問い合わせ開始(階層:1)",
          "D USERSID[7] 組織情報取得API問い合わせ(階層:1) (num=200,row=0)",
          "D USERSID[7] 組織情報取得API問い合わせ(階層:1) 件数：0",
          "D USERSID[7] 組織情報取得API問い合わせが成功(階層:1)",
          "D USERSID[7] ▲組織情報取得API問い合わせ終了(階層:1)"}},
        {"getUserInfo",
         [](FramedClient& c, HvTUser& u) { c.getUserInfo(u, 1); },
         {"D USERSID[7] ▼ユーザ情報取得API問い合わせ開始",
          "D USERSID[7] ユーザ情報取得API問い合わせが成功",
          "D USERSID[7] ▲ユーザ情報取得API問い合わせ終了"}},
        {"loadUserInfo",
         [](FramedClient& c, HvTUser& u) { c.loadUserInfo(u); },
         {"D USERSID[7] ▼ユーザ情報取得API問い合わせ開始",
          "D USERSID[7] ユーザ情報取得API問い合わせが成功",
          "D USERSID[7] ▲ユーザ情報取得API問い合わせ終了 (N msec)"}},
        {"entryMemo",
         [](FramedClient& c, HvTUser& u) {
             HvTMemo entry = memo();
             // entryMemo is reachable only through FramedClient's using-declaration.
             c.entryMemo(u, entry);
         },
         {"D USERSID[7] ▼伝言登録API問い合わせ開始", "D USERSID[7] 伝言登録API問い合わせが成功",
          "D USERSID[7] ▲伝言登録API問い合わせ終了 (N msec)"}},
        {"getSchUsers",
         [](FramedClient& c, HvTUser& u) { c.getSchUsers(u, {"101"}); },
         {"D USERSID[7] ▼スケジュール詳細情報取得API問い合わせ開始",
          "D USERSID[7] スケジュール詳細情報取得API問い合わせが成功",
          "D USERSID[7] ▲スケジュール詳細情報取得API問い合わせ終了"}},
        {"getScheduleCreTimeAndUpdTime",
         [](FramedClient& c, HvTUser& u) {
             HvTSchUser record = schedule("101");
             // The creation/update time lookup has its own start and end texts, and the start
             // names the record id.
             c.getScheduleCreTimeAndUpdTime(u, record);
         },
         {"D USERSID[7] ▼スケジュール作成日と更新日取得開始（ID=101）",
          "D USERSID[7] スケジュール詳細情報取得API問い合わせ(作成日と更新日)が成功",
          "D USERSID[7] ▲スケジュール作成日と更新日取得終了"}},
        {"getSchUsersAdditionalData",
         [](FramedClient& c, HvTUser& u) {
             c.getSchUsersAdditionalData(u, {{"101", schedule("101")}});
         },
         {"D USERSID[7] ▼追加情報取得のためのスケジュール変更情報取得API問い合わせ開始",
          "D USERSID[7] 追加情報取得のためのスケジュール変更情報取得API問い合わせが成功",
          "D USERSID[7] ▲追加情報取得のためのスケジュール詳細情報取得API問い合わせ終了"}},
        {"getGeneralSettings",
         [](FramedClient& c, HvTUser& u) { c.getGeneralSettings(u); },
         {"D USERSID[7] ▼スケジュール表示設定情報取得API問い合わせ開始",
          "D USERSID[7] スケジュール表示設定情報取得API問い合わせが成功",
          "D USERSID[7] ▲スケジュール表示設定情報取得API問い合わせ終了 (N msec)"}},
        {"getSchedules",
         [](FramedClient& c, HvTUser& u) {
             // The fifth argument true gives the deletion-date variant, whose lines carry the
             // (削除日の算出) suffix, as the next case shows.
             c.getSchedules(HvTSchedules(), u, {{"20240410", "d"}}, false, false, false);
         },
         {"D USERSID[7] ▼個人スケジュール情報取得API問い合わせ開始",
          "D USERSID[7] 個人スケジュール情報取得API問い合わせが成功",
          "D USERSID[7] ▲個人スケジュール情報取得API問い合わせ終了"}},
        {"getSchedules of deletion dates",
         [](FramedClient& c, HvTUser& u) {
             c.getSchedules(HvTSchedules(), u, {{"20240410", "d"}}, false, true, false);
         },
         {"D USERSID[7] ▼個人スケジュール情報取得API問い合わせ開始(削除日の算出)",
          "D USERSID[7] 個人スケジュール情報取得API問い合わせが成功(削除日の算出)",
          "D USERSID[7] ▲個人スケジュール情報取得API問い合わせ終了(削除日の算出)"}},
        {"getPersonalSchedules",
         [](FramedClient& c, HvTUser& u) {
             HvTSchedules read;
             // The frame names user id 2, which is the seeded user's id, and both ends of the
             // range.
             c.getPersonalSchedules(read, u, day("20240410"), day("20240411"));
         },
         {"D USERSID[7] ▼個人スケジュール情報取得開始（ユーザID=2, 期間 20240410 - 20240411）",
          "D USERSID[7] ▲個人スケジュール情報取得終了 (N msec)"}},
        {"getSchedulesForDump",
         [](FramedClient& c, HvTUser& u) {
             HvTSchedules read;
             // The dump variant carries its own marker in both its start and end lines.
             c.getSchedulesForDump(read, u, day("20240410"), day("20240410"));
         },
         {"D USERSID[7] ▼個人スケジュール情報取得開始（ダンプ出力用）（ユーザID=2, 期間 "
          "20240410 - 20240410）",
          "D USERSID[7] ▲個人スケジュール情報取得終了（ダンプ出力用） (N msec)"}},
        {"getSchedulesById",
         [](FramedClient& c, HvTUser& u) {
             std::map<std::string, HvTSchUser> read;
             // Looks up id 101, so the start line names it.
             c.getSchedulesById(read, u, {"101"});
         },
         {"D USERSID[7] ▼スケジュール情報取得開始（ID=101）",
          "D USERSID[7] ▲スケジュール情報取得終了 (N msec)"}},
        {"canAddSchedule",
         [](FramedClient& c, HvTUser& u) { c.canAddSchedule(u, day("20240410")); },
         {"D USERSID[7] ▼スケジュール追加権限取得開始（ユーザID=2, 日=20240410）",
          "D USERSID[7] ▲スケジュール追加権限取得終了"}},
        {"addSchedule",
         [](FramedClient& c, HvTUser& u) {
             HvTSchUser record = schedule("");
             // An empty id makes a new record; the frame nests the end line of the creation/update
             // time lookup between the success line and the add's own end.
             c.addSchedule(u, record);
         },
         {"D USERSID[7] ▼スケジュール情報登録API問い合わせ開始",
          "D USERSID[7] スケジュール情報登録API問い合わせが成功",
          "D USERSID[7] ▲スケジュール作成日と更新日取得終了",
          "D USERSID[7] ▲スケジュール情報登録API問い合わせ終了 (N msec)"}},
        {"updateSchedule",
         [](FramedClient& c, HvTUser& u) {
             HvTSchUser record = schedule("101");
             // Update shows the same nested lookup end line as add, while delete does not.
             c.updateSchedule(u, record, "3", "");
         },
         {"D USERSID[7] ▼スケジュール情報更新API問い合わせ開始",
          "D USERSID[7] スケジュール情報更新API問い合わせが成功",
          "D USERSID[7] ▲スケジュール作成日と更新日取得終了",
          "D USERSID[7] ▲スケジュール情報更新API問い合わせ終了 (N msec)"}},
        {"deleteSchedule",
         [](FramedClient& c, HvTUser& u) {
             HvTSchUser record = schedule("101");
             c.deleteSchedule(u, record, "3", "");
         },
         {"D USERSID[7] ▼スケジュール情報削除API問い合わせ開始",
          "D USERSID[7] スケジュール情報削除API問い合わせが成功",
          "D USERSID[7] ▲スケジュール情報削除API問い合わせ終了 (N msec)"}},
    };
    // The server is seeded afresh for each case, so no case sees another case's schedules or
    // memos.
    for (const auto& c : cases) {
        useStandin(QmsyTest::standardSeed(SCHEDULES));
        expectLines(run(c.operation), c.lines, c.name);
    }
}

// A closed port: every request fails in the network library ("Connection refused" with an
// empty message). An operation that throws then writes no end line.
TEST_P(HvTAPIClientFrameTest, EveryOperationFramedOnALibraryFailure) {
    // Listing and user operations log only the errno in parentheses, while schedule operations log
    // shown, which puts the system text before it.
    const std::string refused = "(" + std::to_string(ECONNREFUSED) + ")";
    const std::string shown = "Connection refused" + refused;
    const struct {
        const char* name;
        Operation operation;
        std::vector<std::string> lines;
        const char* end;  // nullptr: none
    } cases[] = {
        {"getUsersCount",
         [](FramedClient& c, HvTUser& u) { c.getUsersCount(u, "all"); },
         {"D USERSID[7] ▼ユーザ一覧情報取得API問い合わせ（件数取得）開始",
          "E USERSID[7] ユーザ一覧情報取得API問い合わせ（件数取得）が失敗\\n" + refused},
         "▲ユーザ一覧情報取得API問い合わせ（件数取得）終了"},
        {"getAllUsers",
         [](FramedClient& c, HvTUser& u) { EXPECT_ANY_THROW(c.getAllUsers(u)); },
         {"D USERSID[7] ▼ユーザ一覧情報取得API問い合わせ開始",
          "E USERSID[7] ユーザ一覧情報取得API問い合わせが失敗\\n" + refused},
         nullptr},
        {"getGroups",
         [](FramedClient& c, HvTUser& u) { EXPECT_ANY_THROW(c.getGroups(u)); },
         {"D USERSID[7] ▼組織情報取得API問い合わせ開始(階層:1)",
          "E USERSID[7] 組織情報取得API問い合わせが失敗(階層:1)\\n" + refused},
         nullptr},
        {"getUserInfo",
         [](FramedClient& c, HvTUser& u) { EXPECT_ANY_THROW(c.getUserInfo(u, 1)); },
         {"D USERSID[7] ▼ユーザ情報取得API問い合わせ開始",
          "E USERSID[7] ユーザ情報取得API問い合わせが失敗\\n" + refused},
         nullptr},
        {"loadUserInfo",
         [](FramedClient& c, HvTUser& u) { EXPECT_TRUE(c.loadUserInfo(u)); },
         {"D USERSID[7] ▼ユーザ情報取得API問い合わせ開始",
          "E USERSID[7] ユーザ情報取得API問い合わせが失敗\\n" + refused,
          "D USERSID[7] ▲ユーザ情報取得API問い合わせ終了 (N msec)"},
         "▲ユーザ情報取得API問い合わせ終了"},
        {"entryMemo",
         [](FramedClient& c, HvTUser& u) {
             HvTMemo entry = memo();
             // entryMemo reports the failure by returning true and still writes its timed end
             // line.
             EXPECT_TRUE(c.entryMemo(u, entry));
         },
         {"D USERSID[7] ▼伝言登録API問い合わせ開始",
          "E USERSID[7] 伝言登録API問い合わせが失敗\\n" + refused,
          "D USERSID[7] ▲伝言登録API問い合わせ終了 (N msec)"},
         "▲伝言登録API問い合わせ終了"},
        {"getSchUsers",
         [](FramedClient& c, HvTUser& u) { EXPECT_ANY_THROW(c.getSchUsers(u, {"101"})); },
         {"D USERSID[7] ▼スケジュール詳細情報取得API問い合わせ開始",
          "E USERSID[7] スケジュール詳細情報取得API問い合わせが失敗\\n" + shown},
         nullptr},
        {"getSchUsersAdditionalData",
         [](FramedClient& c, HvTUser& u) {
             EXPECT_ANY_THROW(c.getSchUsersAdditionalData(u, {{"101", schedule("101")}}));
         },
         {"D USERSID[7] ▼追加情報取得のためのスケジュール変更情報取得API問い合わせ開始",
          "E USERSID[7] 追加情報取得のためのスケジュール変更情報取得API問い合わせが失敗\\n" +
              shown},
         nullptr},
        {"getGeneralSettings",
         [](FramedClient& c, HvTUser& u) { EXPECT_ANY_THROW(c.getGeneralSettings(u)); },
         {"D USERSID[7] ▼スケジュール表示設定情報取得API問い合わせ開始",
          "E USERSID[7] スケジュール表示設定情報取得API問い合わせが失敗\\n" + shown},
         nullptr},
        {"getSchedules",
         [](FramedClient& c, HvTUser& u) {
             const DateProcList views = {{"20240410", "d"}};
             EXPECT_ANY_THROW(c.getSchedules(HvTSchedules(), u, views, false, true, false));
         },
         {"D USERSID[7] ▼個人スケジュール情報取得API問い合わせ開始(削除日の算出)",
          "E USERSID[7] 個人スケジュール情報取得API問い合わせが失敗(削除日の算出)\\n" + shown},
         nullptr},
        {"deleteSchedule",
         [](FramedClient& c, HvTUser& u) {
             HvTSchUser record = schedule("101");
             // deleteSchedule, like entryMemo and loadUserInfo, returns true on failure and writes
             // its end line.
             EXPECT_TRUE(c.deleteSchedule(u, record, "3", ""));
         },
         {"D USERSID[7] ▼スケジュール情報削除API問い合わせ開始",
          "E USERSID[7] スケジュール情報削除API問い合わせが失敗\\n" + shown,
          "D USERSID[7] ▲スケジュール情報削除API問い合わせ終了 (N msec)"},
         "▲スケジュール情報削除API問い合わせ終了"},
    };
    // A server is started and destroyed at once, which leaves its port closed, so each request is
    // refused.
    int port = 0;
    {
        const QmsyTest::ScriptedHttpServer gone({});
        port = gone.port();
    }
    writeIni("HOST_URI=http://127.0.0.1:" + std::to_string(port));
    for (const auto& c : cases) {
        FramedClient client;
        HvTUser user;
        user.setSyncUsersId(7);
        // Sync id 7 and id 2 make the lines read like those of the success test; session id and
        // token are preset on the user.
        user.setId("2");
        user.setRssId("sid");
        user.setSToken("tok");
        const std::string::size_type from = logText().size();
        c.operation(client, user);
        const std::string log = logText().substr(from);
        expectLines(log, c.lines, c.name);
        // When no end line is expected, any ▲ mark counts and must be absent; otherwise the
        // specific end text must appear exactly once.
        const std::string end = toMs932(c.end != nullptr ? c.end : "▲");
        EXPECT_EQ(c.end != nullptr ? 1u : 0u, QmsyTest::occurrences(log, end)) << c.name;
    }
}

// The frame tests are instantiated only for the false transport.
INSTANTIATE_TEST_SUITE_P(Transports, HvTAPIClientFrameTest, ::testing::Values(false),
                         QmsyTest::StandinClientTest::transportName);

}  // namespace
