/*
 * Checks what a groupware login refused for a stored password sets off, on both transports. The
 * refused user's users row is marked, and one alert mail goes out. One memo is sent under a
 * borrowed administrator account, and a second refusal of the marked row notifies nobody. addRow
 * builds the users, calendar and stored-account rows, taro builds the acting user, and call
 * triggers the login through getUsersCount. A second fixture ranks the rows that may lend the
 * administrator account, for findAdminAccount and for findNoticeSender's two rules.
 */
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "client/tamber/AuthErrorNotice.h"
#include "client/tamber/HvTAPIClient.h"
#include "runtime/Ms932.h"
#include "store/HalvernsUser.h"
#include "store/ServiceManager.h"
#include "store/User.h"
#include "store/Users.h"
#include "tests/support/AlertMailSetup.h"
#include "tests/support/ScriptedHttpServer.h"
#include "tests/tamber/TamberFixture.h"

using Qmsy::toMs932;

namespace {

using Qmsy::API::HvTAPIClient;
using Qmsy::Entity::HvTUser;
using QmsyTest::SmtpTestServer;

// The sender address given to the alert-mail setup; the first test expects it back as the mail's
// envelope sender.
const char* const ALERT_FROM = "pellisync@example.com";
const std::string ALERT_SUBJECT = "Pellisync の同期処理で問題が発生しています";
const std::string MEMO_REQ_DETAIL = "Pellisync 設定画面にアクセスしてください";
const std::string MEMO_TEXT =
    "Pellisync の同期処理で問題が発生しています。\n"
    "この問題は Halvern's Tamberのアカウントのパスワードの有効期限切れ、またはパスワードの変更か"
    "ログインIDの変更により起きた可能性があります。\n"
    "Pellisync 設定画面にアクセスして、カレンダー同期設定の同期状態を「同期」に更新してください。";

// The client with its notice operations made visible.
class NoticeClient : public HvTAPIClient {
  public:
    using HvTAPIClient::entryMemo;
    using HvTAPIClient::findAdminAccount;
    using HvTAPIClient::notifyAuthError;
};

// What the users table holds for one groupware user.
struct Row {
    // Written both to the users row and to the stored account, so two rows may share a groupware
    // user, as the tests below do.
    int32_t hvUserId;
    // In the cases below, a refused login turns 20 or 22 into 21 and a successful one turns 21
    // back into 20; 0, 10 and 11 are left as they are.
    int32_t status;
    const char* login;
    const char* password;
    // Chooses AUTHORITY_ADMINISTRATOR or AUTHORITY_USER for the stored account.
    bool administrator;
    // Whether a calendar account row (Qmsy::DB::User) is saved for the users row.
    bool calendarAccount;
    // Whether a stored groupware account with login and password is saved; without it the row has
    // no credentials to lend.
    bool storedAccount;
};

// Used by both the free helper and the fixture, so every row goes through the one service
// instance.
Qmsy::Service::UserService& userService() {
    return Qmsy::Service::ServiceManager::getInstance().getUserService();
}

// Adds the rows of `row`, with `session` as the stored groupware session id and token when
// it is not empty, and returns the users-row id.
int32_t addRow(const Row& row, const std::string& session = std::string()) {
    auto& users = userService();
    Qmsy::DB::Users entry;
    entry.setHvUserId(row.hvUserId);
    entry.setStatus(row.status);
    users.saveUsers(entry);
    // The id is read from the last row listed, which relies on the row just saved coming last in
    // that listing.
    const int32_t id = users.listUsers(0, 0, 0)->back().getId();
    if (row.calendarAccount) {
        Qmsy::DB::User account;
        account.setUsersId(id);
        account.setStatus(10);
        users.saveUser(account);
    }
    if (row.storedAccount) {
        Qmsy::DB::HalvernsUser account;
        account.setUsersId(id);
        account.setHvUserId(row.hvUserId);
        account.setLoginId(row.login);
        account.setPassword(row.password);
        // With an empty session no id or token is stored; addRow(row, "first") stores "sid-first"
        // and "tok-first", which BestQualifyingRowIsTaken reads back.
        if (!session.empty()) {
            account.setRssId("sid-" + session);
            account.setStoken("tok-" + session);
        }
        account.setAuthority(row.administrator ? Qmsy::DB::HalvernsUser::AUTHORITY_ADMINISTRATOR
                                               : Qmsy::DB::HalvernsUser::AUTHORITY_USER);
        users.saveHalvernsUser(account);
    }
    return id;
}

// The stand-in's "admin" (groupware id 1) and "taro" (2), password "pw" each, and the
// users rows of the synchronisation service; the alert mail goes to a real SMTP server.
class HvTAPIClientNoticeTest : public QmsyTest::StandinClientTest {
  protected:
    // smtp_ may still be null when a test never started mail; reset is harmless then.
    void TearDown() override {
        smtp_.reset();
        StandinClientTest::TearDown();
    }

    Qmsy::Service::UserService& users() { return userService(); }
    // Dereferences the lookup unchecked, so `id` must name an existing users row.
    int32_t statusOf(int32_t id) { return users().findUsersById(id)->getStatus(); }
    void setStatus(int32_t id, int32_t status) {
        auto row = users().findUsersById(id);
        row->setStatus(status);
        users().saveUsers(*row);
    }
    // taro as the synchronisation program acts for him: his users row, stored login and name.
    static HvTUser taro(int32_t usersId, const std::string& password) {
        HvTUser user;
        user.setId("2");
        user.setSyncUsersId(usersId);
        user.setLoginId("taro");
        user.setPassword(password);
        user.setName("山田 太郎");
        return user;
    }
    // A call for `user`, which logs it in first.
    static void call(HvTUser& user) {
        // A fresh client each time; the count request serves only to force the login, and its
        // result is ignored.
        HvTAPIClient client;
        client.getUsersCount(user, "all");
    }
    // With `enabled` false the server still listens, so a test can check that no connection was
    // made.
    void startMail(bool enabled = true) { smtp_ = QmsyTest::startAlertMail(ALERT_FROM, enabled); }
    // Points the alerts at a port without keeping a server, for the mail-failure test.
    static void setMail(const std::string& port, bool enabled) {
        QmsyTest::setAlertMail(port, ALERT_FROM, enabled);
    }
    // Needs startMail first: smtp_ is dereferenced unchecked.
    size_t mailCount() const { return smtp_->mails().size(); }
    // Counts request-log entries whose "cmd" equals `cmd`; at() throws if an entry has no "cmd".
    size_t count(const std::string& cmd) const {
        size_t n = 0;
        for (const auto& entry : requestLog()) {
            n += entry.at("cmd").to_str() == cmd ? 1 : 0;
        }
        return n;
    }

    std::unique_ptr<SmtpTestServer> smtp_;
};

// Both rows start at status 20; taro's stored "old-pw" is refused while the administrator's "pw"
// is accepted for the memo.
TEST_P(HvTAPIClientNoticeTest, RefusedStoredLoginNotifiesByMailAndMemoOnce) {
    useStandin();
    startMail();
    const int32_t adminId = addRow({1, 20, "admin", "pw", true, true, true});
    const int32_t taroId = addRow({2, 20, "taro", "old-pw", false, true, true});
    HvTUser user = taro(taroId, "old-pw");
    call(user);

    EXPECT_EQ(21, statusOf(taroId));
    const auto mails = smtp_->mails();
    ASSERT_EQ(1u, mails.size());
    EXPECT_EQ("pellisync@example.com", mails[0].mailFrom);
    EXPECT_EQ(ALERT_SUBJECT, mails[0].subject);
    EXPECT_EQ(
        "以下のユーザーの同期処理で問題が発生しています。\r\n"
        "ログファイルを参照して詳細を確認してください。\r\n\r\n"
        "対象ユーザー: [" +
            std::to_string(taroId) + "] 山田 太郎",
        mails[0].body);

    const auto memos = this->memos();
    ASSERT_EQ(1u, memos.size());
    // "1" is the administrator's groupware id, so the memo was sent in its name.
    EXPECT_EQ("1", memos[0].at("from").to_str()) << "sent as the administrator";
    EXPECT_EQ(MEMO_REQ_DETAIL, memos[0].at("reqdetail").to_str());
    EXPECT_EQ(MEMO_TEXT, memos[0].at("memo").to_str());
    // The recipient is taro's groupware id in "otherto", with "whom" left empty.
    EXPECT_EQ("2", memos[0].at("otherto").get<picojson::array>().at(0).to_str());
    EXPECT_EQ("", memos[0].at("whom").to_str());

    EXPECT_EQ(20, statusOf(adminId));
    const auto adminAccount = users().findHalvernsUser(adminId);
    EXPECT_FALSE(adminAccount->getRssId().empty()) << "the administrator's login is stored";
    // The memo is the last request made, after the administrator's login.
    const auto memoEntry = requestLog().back();
    EXPECT_EQ("memocmdentry", memoEntry.at("cmd").to_str());
    EXPECT_EQ("ok", memoEntry.at("status").to_str());
    EXPECT_NE(std::string::npos, logText().find("USERSID[" + std::to_string(adminId) + "] " +
                                                toMs932("伝言登録API問い合わせが成功\n")));

    // The row is marked: the next refusal notifies nobody.
    clearRequestLog();
    HvTUser again = taro(taroId, "old-pw");
    call(again);
    EXPECT_EQ(21, statusOf(taroId));
    EXPECT_EQ(1u, mailCount());
    EXPECT_EQ(1u, this->memos().size());
    EXPECT_EQ(1u, requestLog().size()) << "only taro's refused login";
}

// A refused login marks only a row whose synchronisation is on; a successful one turns only
// a marked row back on.
TEST_P(HvTAPIClientNoticeTest, StatusWritesOfALogin) {
    // Each case is a starting status, a password, the expected status and notice count; {22,
    // "old-pw", 21, 1} marks and notifies once, {11, "old-pw", 11, 0} does neither.
    const struct {
        int32_t before;
        const char* password;
        int32_t after;
        size_t notices;
    } cases[] = {
        {0, "old-pw", 0, 0},   {10, "old-pw", 10, 0}, {11, "old-pw", 11, 0}, {20, "old-pw", 21, 1},
        {22, "old-pw", 21, 1}, {0, "pw", 0, 0},       {10, "pw", 10, 0},     {21, "pw", 20, 0},
    };
    useStandin();
    startMail();
    addRow({1, 20, "admin", "pw", true, true, true});
    // A new groupware id per case, from 101, so each case gets rows of its own while the one
    // administrator row serves all.
    int32_t hvUserId = 100;
    for (const auto& c : cases) {
        // Mails and memos pile up across cases, so each case checks only its difference.
        const size_t mailsBefore = mailCount();
        const size_t memosBefore = memos().size();
        const int32_t taroId =
            addRow({++hvUserId, c.before, "taro", c.password, false, true, true});
        HvTUser user = taro(taroId, c.password);
        call(user);
        EXPECT_EQ(c.after, statusOf(taroId)) << c.before << " " << c.password;
        EXPECT_EQ(c.notices, mailCount() - mailsBefore) << c.before << " " << c.password;
        EXPECT_EQ(c.notices, memos().size() - memosBefore) << c.before << " " << c.password;
        // A successful login's session id is written back to the stored account.
        if (std::string(c.password) == "pw") {
            EXPECT_EQ(user.getRssId(), users().findHalvernsUser(taroId)->getRssId());
        }
    }
}

TEST_P(HvTAPIClientNoticeTest, RefusedAdministratorLoginForTheMemoRaisesNoSecondNotice) {
    useStandin();
    startMail();
    const int32_t adminId = addRow({1, 20, "admin", "stale-pw", true, true, true});
    // A second administrator row for the same groupware id, with synchronisation off (status 0).
    const int32_t disabledAdminId = addRow({1, 0, "admin", "stale-pw", true, true, true});
    const int32_t taroId = addRow({2, 20, "taro", "old-pw", false, true, true});
    HvTUser user = taro(taroId, "old-pw");
    call(user);
    // The active administrator row is borrowed, its stale password is refused, and that row is
    // marked too; the mail still goes out, but no memo.
    EXPECT_EQ(21, statusOf(taroId));
    EXPECT_EQ(21, statusOf(adminId)) << "the administrator's synchronisation was on";
    EXPECT_EQ(0, statusOf(disabledAdminId));
    EXPECT_EQ(1u, mailCount());
    EXPECT_TRUE(memos().empty());
    EXPECT_EQ(0u, count("memocmdentry"));
    const std::string text = logText();
    EXPECT_NE(std::string::npos, text.find("[E][test] - USERSID[" + std::to_string(adminId) + "] " +
                                           toMs932("伝言登録API問い合わせが失敗\\n認証エラー\n")));
    EXPECT_NE(std::string::npos, text.find("[E][test] - USERSID[" + std::to_string(taroId) + "] " +
                                           toMs932("通知処理が失敗しました\n")));

    // The administrator's row now refused, the disabled one is the only other: it is taken,
    // and its failed login leaves its status alone.
    const int32_t hanakoId = addRow({2, 20, "taro", "old-pw", false, true, true});
    HvTUser hanako = taro(hanakoId, "old-pw");
    call(hanako);
    EXPECT_EQ(21, statusOf(hanakoId));
    EXPECT_EQ(0, statusOf(disabledAdminId));
    // The second refusal sends its own mail, although the memo login fails again.
    EXPECT_EQ(2u, mailCount());
    EXPECT_NE(std::string::npos, logText().find("USERSID[" + std::to_string(disabledAdminId) +
                                                "] " + toMs932("▼伝言登録API問い合わせ開始")));
}

TEST_P(HvTAPIClientNoticeTest, MailFailureIsLoggedAndTheMemoStillGoesOut) {
    useStandin();
    int port = 0;
    {
        // The server is destroyed at the end of the block, leaving a known port on which nothing
        // listens.
        const SmtpTestServer gone(SmtpTestServer::Options{});
        port = gone.port();
    }
    setMail(std::to_string(port), true);
    addRow({1, 20, "admin", "pw", true, true, true});
    const int32_t taroId = addRow({2, 20, "taro", "old-pw", false, true, true});
    HvTUser user = taro(taroId, "old-pw");
    call(user);
    // The mail failure is logged, and the memo and the mark still happen.
    EXPECT_NE(std::string::npos, logText().find("[E][test] - Failed to send mail. ("));
    EXPECT_EQ(1u, memos().size());
    EXPECT_EQ(21, statusOf(taroId));
}

TEST_P(HvTAPIClientNoticeTest, WithoutAnAdministratorOnlyTheMailGoesOut) {
    useStandin();
    startMail();
    // The only administrator row is taro's own, which the lookup leaves out, so no memo sender is
    // found.
    const int32_t taroId = addRow({2, 20, "taro", "old-pw", true, true, true});
    HvTUser user = taro(taroId, "old-pw");
    call(user);
    EXPECT_EQ(1u, mailCount());
    EXPECT_TRUE(memos().empty());
    EXPECT_NE(std::string::npos,
              logText().find("[E][test] - USERSID[" + std::to_string(taroId) + "] " +
                             toMs932("有効な管理者アカウントの取得が失敗しました\n")));
}

TEST_P(HvTAPIClientNoticeTest, AlertsSwitchedOffSendNoMailButTheMemo) {
    useStandin();
    // Alerts switched off: the server listens but must see no connection at all.
    startMail(false);
    addRow({1, 20, "admin", "pw", true, true, true});
    const int32_t taroId = addRow({2, 20, "taro", "old-pw", false, true, true});
    HvTUser user = taro(taroId, "old-pw");
    call(user);
    EXPECT_EQ(0u, mailCount());
    EXPECT_EQ(0, smtp_->connections());
    EXPECT_EQ(1u, memos().size());
}

TEST_P(HvTAPIClientNoticeTest, ConsoleUserWithoutUsersRowIsNeitherMarkedNorNotified) {
    useStandin();
    startMail();
    addRow({1, 20, "admin", "pw", true, true, true});
    const int32_t taroId = addRow({2, 20, "taro", "old-pw", false, true, true});
    // Users id -1 means no users row; the count comes back 0 and taro's row at status 20 is
    // untouched.
    HvTUser user = taro(-1, "old-pw");
    HvTAPIClient client;
    EXPECT_EQ(0, client.getUsersCount(user, "all"));
    EXPECT_EQ(20, statusOf(taroId));
    EXPECT_EQ(0u, mailCount());
    EXPECT_TRUE(memos().empty());
    EXPECT_NE(
        std::string::npos,
        logText().find("USERSID[-1] " +
                       toMs932("ユーザ一覧情報取得API問い合わせ（件数取得）が失敗\\n認証エラー")));
}

// Only the groupware's refusal says that the stored password is wrong: a login it does not
// answer (a refused connection, a program that writes nothing) is a communication error.
TEST_P(HvTAPIClientNoticeTest, LoginTheGroupwareDoesNotAnswerIsNeitherMarkedNorNotified) {
    useStandin();
    startMail();
    addRow({1, 20, "admin", "pw", true, true, true});
    const int32_t taroId = addRow({2, 20, "taro", "old-pw", false, true, true});
    // Over HTTP the host is a closed port; otherwise a fault makes the CGI exit without writing
    // anything.
    if (overHttp()) {
        int port = 0;
        {
            // Same closed-port trick as the mail-failure test.
            const QmsyTest::ScriptedHttpServer gone({});
            port = gone.port();
        }
        writeIni("HOST_URI=http://127.0.0.1:" + std::to_string(port));
    } else {
        addFault({"exit", "--cgi", "hvtmr.cgi"});
    }
    HvTUser user = taro(taroId, "old-pw");
    HvTAPIClient client;
    EXPECT_EQ(0, client.getUsersCount(user, "all"));
    EXPECT_EQ(20, statusOf(taroId));
    EXPECT_EQ(0u, mailCount());
    EXPECT_EQ(0, smtp_->connections());
    EXPECT_TRUE(memos().empty());
    EXPECT_NE(std::string::npos,
              logText().find("USERSID[" + std::to_string(taroId) + "] " +
                             toMs932("ユーザ一覧情報取得API問い合わせ（件数取得）が失敗\\n"
                                     "認証通信エラー")));
}

// ::testing::Bool() runs every test once per transport, named by transportName.
INSTANTIATE_TEST_SUITE_P(Transports, HvTAPIClientNoticeTest, ::testing::Bool(),
                         QmsyTest::StandinClientTest::transportName);

// The administrator account of the notice, from the rows of the users table.
class HvTAPIClientAdminAccountTest : public QmsyTest::TamberTest {
  protected:
    // Local access, so the lookup tests need no server.
    void SetUp() override {
        TamberTest::SetUp();
        writeIni("ACCESS_METHOD=local");
    }
};

TEST_F(HvTAPIClientAdminAccountTest, BestQualifyingRowIsTaken) {
    // Uses each login as its session, so the borrowed account can be recognised by its "sid-" id.
    const auto add = [](const Row& row) { return addRow(row, row.login); };
    NoticeClient client;
    // findAdminAccount returns true when it finds nothing (success is ASSERT_FALSE below), hence
    // "none" on true.
    const auto find = [&client](int32_t excluded) {
        HvTUser admin;
        return client.findAdminAccount(admin, excluded) ? std::string("none") : admin.getLoginId();
    };
    EXPECT_EQ("none", find(0)) << "an empty table";
    const int32_t zero = add({5, 0, "zero", "p0", true, true, true});
    EXPECT_EQ("none", find(zero)) << "the failing user's own row is left out";
    add({6, 11, "stopped", "p", true, true, true});
    add({7, 30, "nocalendar", "p", true, false, true});
    add({8, 30, "noaccount", "p", true, true, false});
    add({9, 30, "user", "p", false, true, true});
    // Status 11, a missing calendar account, a missing stored account or a non-administrator all
    // disqualify a row, so only status 0 is left.
    EXPECT_EQ("zero", find(0)) << "a row of status 0 when nothing better qualifies";
    const int32_t refused = add({10, 21, "refused", "p21", true, true, true});
    // A refused row (21) ranks below status 0 and is taken only when "zero" is left out.
    EXPECT_EQ("zero", find(0)) << "a refused row only when no other qualifies";
    EXPECT_EQ("refused", find(zero));
    const int32_t first = add({11, 20, "first", "Pass-First-1", true, true, true});
    add({12, 20, "second", "p2", true, true, true});
    // Two rows at 20: the first added wins, and leaving it out yields the second.
    EXPECT_EQ("first", find(refused)) << "the first among equal statuses";
    EXPECT_EQ("second", find(first));

    // The borrowed account carries the groupware id as a string, its users-row id, its stored
    // login, password and session, and level "1".
    HvTUser admin;
    ASSERT_FALSE(client.findAdminAccount(admin, 0));
    EXPECT_EQ("11", admin.getId());
    EXPECT_EQ(first, admin.getSyncUsersId());
    EXPECT_EQ("first", admin.getLoginId());
    EXPECT_EQ("Pass-First-1", admin.getPassword());
    EXPECT_EQ("sid-first", admin.getRssId());
    EXPECT_EQ("tok-first", admin.getSToken());
    EXPECT_EQ("1", admin.getLevel());
    EXPECT_EQ(std::string::npos, logText().find("USERSID["))
        << "the lookup logs no line of its own";
    // The password never reaches the log.
    EXPECT_EQ(std::string::npos, logText().find("Pass-First-1"));
}

// The account both clients borrow for the notice, step by step as rows are added: the
// groupware client's rule (a row with a calendar account) beside the Cybozu client's (a row
// whose status is above 0), each over the same table.
TEST_F(HvTAPIClientAdminAccountTest, NoticeSenderOfBothRules) {
    using Qmsy::Entity::SenderRows;
    // Each step may add a row, then names the row left out and the expected sender under each
    // rule; the table shows the rules differ: "nocalendar" qualifies only for ACTIVE and "zero"
    // only for WITH_CALENDAR_ACCOUNT.
    const struct {
        std::optional<Row> added;
        const char* excluded;  // the login of the row left out, or ""
        const char* withCalendarAccount;
        const char* active;
        const char* why;
    } steps[] = {
        {std::nullopt, "", "none", "none", "an empty table"},
        {Row{5, 0, "zero", "p", true, true, true}, "", "zero", "none", "status 0"},
        {std::nullopt, "zero", "none", "none", "the failing user's own row is left out"},
        {Row{6, 11, "stopped", "p", true, true, true}, "", "zero", "none", "stopped from outside"},
        {Row{7, 30, "nocalendar", "p", true, false, true}, "", "zero", "nocalendar",
         "no calendar account"},
        {Row{8, 30, "noaccount", "p", true, true, false}, "", "zero", "nocalendar",
         "no stored account"},
        {Row{9, 30, "user", "p", false, true, true}, "", "zero", "nocalendar", "no administrator"},
        {Row{10, 21, "refused", "p", true, true, true}, "", "zero", "nocalendar",
         "a refused row only when no other qualifies"},
        {std::nullopt, "zero", "refused", "nocalendar", "the refused row as the last resort"},
        {std::nullopt, "nocalendar", "zero", "refused", "the refused row as the last resort"},
        {Row{11, 20, "first", "p", true, true, true}, "nocalendar", "first", "first",
         "the highest status"},
        {Row{12, 20, "second", "p", true, true, true}, "nocalendar", "first", "first",
         "the first among equal statuses"},
        {std::nullopt, "first", "second", "nocalendar", "the next among equal statuses"},
    };
    // The empty login maps to -1, the excluded id passed when no row is left out.
    std::map<std::string, int32_t> ids = {{"", -1}};
    const auto find = [&ids](const char* excluded, SenderRows rows) {
        const auto sender = Qmsy::Entity::findNoticeSender(ids.at(excluded), rows);
        return sender ? sender->getLoginId() : std::string("none");
    };
    for (const auto& step : steps) {
        if (step.added) {
            // Rows accumulate over the steps; their ids are kept by login for later exclusions.
            ids[step.added->login] = addRow(*step.added, step.added->login);
        }
        EXPECT_EQ(step.withCalendarAccount, find(step.excluded, SenderRows::WITH_CALENDAR_ACCOUNT))
            << step.why;
        EXPECT_EQ(step.active, find(step.excluded, SenderRows::ACTIVE)) << step.why;
    }
    // Neither rule writes a log line of its own.
    EXPECT_EQ(std::string::npos, logText().find("USERSID["))
        << "the lookup logs no line of its own";
}

}  // namespace
