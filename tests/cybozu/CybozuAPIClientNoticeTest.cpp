// A refused stored login (fault 19108): the user's status, the alert mail to a real SMTP
// server and the message sent as the best administrator account through the stand-in.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "client/cybozu/CybozuAPIClient.h"
#include "runtime/Ms932.h"
#include "store/ServiceManager.h"
#include "store/Users.h"
#include "tests/cybozu/CybozuFixture.h"
#include "tests/support/AlertMailSetup.h"

using Qmsy::toMs932;

namespace {

using Qmsy::Entity::HvTUser;
using QmsyTest::InspectedCybozuClient;
using QmsyTest::SmtpTestServer;

const char* const ALERT_FROM = "corrisync@example.com";
const std::string ALERT_SUBJECT = "Corrisync の同期処理で問題が発生しています";
const std::string MESSAGE_SUBJECT = "Corrisync 設定画面にアクセスしてください";
const std::string MESSAGE_BODY =
    "Corrisync の同期処理で問題が発生しています。\n"
    "この問題は サイボウズ Office のアカウントのパスワードの有効期限切れ、またはパスワードの変更か"
    "ログインIDの変更により起きた可能性があります。\n"
    "Corrisync 設定画面にアクセスして、カレンダー同期設定の同期状態を「同期」に更新してください。";

// The stand-in's admin (Cybozu id 1, "admin-pass") and taro (2); users rows and stored
// accounts of the synchronisation service; the alert mail goes to a real SMTP server.
class CybozuAPIClientNoticeTest : public QmsyTest::CybozuClientTest {
  protected:
    void TearDown() override {
        smtp_.reset();
        CybozuClientTest::TearDown();
    }

    void startMail(bool enabled = true) { smtp_ = QmsyTest::startAlertMail(ALERT_FROM, enabled); }
    static void setMail(const std::string& port, bool enabled) {
        QmsyTest::setAlertMail(port, ALERT_FROM, enabled);
    }
    size_t mailCount() const { return smtp_->mails().size(); }

    // taro as the synchronisation program acts for him.
    static HvTUser taro(int32_t usersId, const std::string& password) {
        HvTUser user = QmsyTest::cybozuUser("taro", password);
        user.setId("2");
        user.setSyncUsersId(usersId);
        user.setName("山田 太郎");
        return user;
    }
    // One operation for `user` through a new client.
    static void count(const HvTUser& user) {
        InspectedCybozuClient client;
        client.getUsersCount(user, "all");
    }

    std::unique_ptr<SmtpTestServer> smtp_;
};

TEST_F(CybozuAPIClientNoticeTest, RefusedLoginNotifiesByMailAndMessageOnce) {
    useStandin(QmsyTest::Transport::HTTP);
    startMail();
    addUsersRow(9, 21, "other-admin", "x", true);
    const int32_t adminId = addUsersRow(1, 20, "admin", "admin-pass", true);
    const int32_t taroId = addUsersRow(2, 20, "taro", "old-pass", false);
    count(taro(taroId, "old-pass"));

    EXPECT_EQ(21, statusOf(taroId));
    const auto mails = smtp_->mails();
    ASSERT_EQ(1u, mails.size());
    EXPECT_EQ("corrisync@example.com", mails[0].mailFrom);
    EXPECT_EQ(ALERT_SUBJECT, mails[0].subject);
    EXPECT_EQ(
        "以下のユーザーの同期処理で問題が発生しています。\r\n"
        "ログファイルを参照して詳細を確認してください。\r\n\r\n"
        "対象ユーザー: [" +
            std::to_string(taroId) + "] 山田 太郎",
        mails[0].body);

    const auto threads = this->threads();
    ASSERT_EQ(1u, threads.size());
    EXPECT_EQ("1", threads[0].at("sender").to_str()) << "sent as the best administrator";
    const auto& attributes = threads[0].at("attributes").get<picojson::object>();
    EXPECT_EQ(MESSAGE_SUBJECT, attributes.at("subject").to_str());
    EXPECT_EQ("-1", attributes.at("id").to_str());
    for (const char* flag : {"confirm", "snapshot", "is_draft"}) {
        EXPECT_EQ("false", attributes.at(flag).to_str()) << flag;
    }
    const auto& addressees = threads[0].at("addressees").get<picojson::array>();
    ASSERT_EQ(1u, addressees.size());
    EXPECT_EQ("2", addressees[0].get("user_id").to_str());
    EXPECT_EQ("山田 太郎", addressees[0].get("name").to_str());
    EXPECT_EQ(MESSAGE_BODY, threads[0].at("content").get("body").to_str());
    EXPECT_EQ("", threads[0].at("content").get("html_body").to_str());

    EXPECT_EQ((std::vector<std::string>{"BaseGetUserVersions", "MessageCreateThreads"}), actions());
    EXPECT_EQ(20, statusOf(adminId));
    EXPECT_NE(std::string::npos, logText().find("USERSID[" + std::to_string(adminId) + "] " +
                                                toMs932("伝言登録API問い合わせが成功")));
    EXPECT_EQ(std::string::npos, logText().find("admin-pass"));

    // The row is marked: the next refusal notifies nobody.
    clearRequestLog();
    count(taro(taroId, "old-pass"));
    EXPECT_EQ(1u, mailCount());
    EXPECT_EQ(1u, this->threads().size());
    EXPECT_EQ(std::vector<std::string>{"BaseGetUserVersions"}, actions());
}

TEST_F(CybozuAPIClientNoticeTest, OnlyARowWithSynchronisationOnIsMarked) {
    const struct {
        int32_t before;
        int32_t after;
        size_t notices;
    } cases[] = {{0, 0, 0},   {5, 5, 0},   {10, 10, 0}, {11, 11, 0},
                 {20, 21, 1}, {21, 21, 0}, {25, 21, 1}};
    useStandin(QmsyTest::Transport::HTTP);
    startMail();
    addUsersRow(1, 20, "admin", "admin-pass", true);
    size_t notices = 0;
    for (const auto& c : cases) {
        const int32_t id = addUsersRow(2, c.before, "taro", "old-pass", false);
        count(taro(id, "old-pass"));
        notices += c.notices;
        EXPECT_EQ(c.after, statusOf(id)) << c.before;
        EXPECT_EQ(notices, mailCount()) << c.before;
        EXPECT_EQ(notices, threads().size()) << c.before;
    }
}

// A fault counts by the SOAP 1.2 envelope namespace, whatever its prefix: one under another
// prefix of that namespace marks the user and notifies, one whose "soap" prefix is bound to
// another namespace is a reply that cannot be read and does neither.
TEST_F(CybozuAPIClientNoticeTest, OnlyAFaultInTheSoapEnvelopeNamespaceMarksTheUser) {
    useStandin(QmsyTest::Transport::HTTP);
    startMail();
    addUsersRow(1, 20, "admin", "admin-pass", true);
    const struct {
        std::vector<std::string> envelope;
        int32_t after;
        size_t notices;
    } cases[] = {
        {{"--envelope-namespace", "http://schemas.xmlsoap.org/soap/envelope/"}, 20, 0},
        {{"--envelope-prefix", "env"}, 21, 1},
    };
    for (const auto& c : cases) {
        const int32_t id = addUsersRow(2, 20, "taro", "old-pass", false);
        std::vector<std::string> fault = {"prefix", "--count", "1"};
        fault.insert(fault.end(), c.envelope.begin(), c.envelope.end());
        addFault(fault);
        count(taro(id, "old-pass"));
        EXPECT_EQ(c.after, statusOf(id)) << c.envelope.front();
        EXPECT_EQ(c.notices, mailCount()) << c.envelope.front();
        EXPECT_EQ(c.notices, threads().size()) << c.envelope.front();
    }
}

TEST_F(CybozuAPIClientNoticeTest, RefusedMessageEntryStartsNoSecondNotice) {
    useStandin(QmsyTest::Transport::HTTP);
    startMail();
    const int32_t adminId = addUsersRow(1, 20, "admin", "changed-pass", true);
    const int32_t taroId = addUsersRow(2, 20, "taro", "old-pass", false);
    count(taro(taroId, "old-pass"));

    EXPECT_EQ(21, statusOf(taroId));
    EXPECT_EQ(21, statusOf(adminId)) << "the administrator's own login was refused";
    EXPECT_EQ(1u, mailCount()) << "only the first refusal's mail";
    EXPECT_TRUE(threads().empty());
    EXPECT_EQ((std::vector<std::string>{"BaseGetUserVersions", "MessageCreateThreads"}), actions());
    const std::string log = logText();
    EXPECT_NE(std::string::npos, log.find("USERSID[" + std::to_string(adminId) + "] " +
                                          toMs932("伝言登録API問い合わせが失敗\\n19108: ")));
    EXPECT_NE(std::string::npos, log.find("USERSID[" + std::to_string(taroId) + "] " +
                                          toMs932("通知処理が失敗しました")));
}

TEST_F(CybozuAPIClientNoticeTest, UserWithoutARowGetsNoNotice) {
    useStandin(QmsyTest::Transport::HTTP);
    startMail();
    addUsersRow(1, 20, "admin", "admin-pass", true);
    InspectedCybozuClient client;
    HvTUser console = QmsyTest::cybozuUser("taro", "wrong");
    EXPECT_EQ(0, client.getUsersCount(console, "all"));
    EXPECT_EQ(0u, mailCount());
    EXPECT_TRUE(threads().empty());
    EXPECT_NE(
        std::string::npos,
        logText().find("USERSID[-1] " + toMs932("ユーザ件数取得API問い合わせが失敗\\n19108: ")));

    EXPECT_FALSE(client.notifyAuthError(console));
    EXPECT_NE(
        std::string::npos,
        logText().find("USERSID[-1] " + toMs932("ユーザ情報初期化前のため通知を送信できません")));
    EXPECT_EQ(0u, mailCount());
}

TEST_F(CybozuAPIClientNoticeTest, MailStillGoesWithoutAnAdministratorAccount) {
    useStandin(QmsyTest::Transport::HTTP);
    startMail();
    addUsersRow(1, 11, "admin", "admin-pass", true);
    addUsersRow(4, 30, "clerk", "pw", false);
    addUsersRow(5, 30, nullptr, nullptr, false);
    const int32_t taroId = addUsersRow(2, 20, "taro", "old-pass", false);
    InspectedCybozuClient client;
    EXPECT_FALSE(client.notifyAuthError(taro(taroId, "old-pass")));
    EXPECT_EQ(1u, mailCount());
    EXPECT_TRUE(threads().empty());
    EXPECT_NE(std::string::npos,
              logText().find("USERSID[" + std::to_string(taroId) + "] " +
                             toMs932("有効な管理者アカウントの取得が失敗しました")));
}

TEST_F(CybozuAPIClientNoticeTest, FailedMailIsLoggedAndTheMessageStillSent) {
    useStandin(QmsyTest::Transport::HTTP);
    {
        const SmtpTestServer gone(SmtpTestServer::Options{});
        setMail(std::to_string(gone.port()), true);
    }
    addUsersRow(1, 20, "admin", "admin-pass", true);
    const int32_t taroId = addUsersRow(2, 20, "taro", "old-pass", false);
    InspectedCybozuClient client;
    EXPECT_TRUE(client.notifyAuthError(taro(taroId, "old-pass")));
    EXPECT_NE(std::string::npos, logText().find("Failed to send mail. ("));
    EXPECT_EQ(1u, threads().size());
}

TEST_F(CybozuAPIClientNoticeTest, BestAdministratorAccount) {
    writeIni("ACCESS_METHOD=local");
    const int32_t refused = addUsersRow(11, 21, "refused", "p1", true);
    const int32_t twenty = addUsersRow(12, 20, "twenty", "p2", true);
    addUsersRow(13, 30, "clerk", "p3", false);
    addUsersRow(14, 11, "stopped", "p4", true);
    const int32_t excluded = addUsersRow(15, 25, "excluded", "p5", true);
    addUsersRow(16, 20, "second-twenty", "p6", true);
    addUsersRow(17, 0, "disabled", "p7", true);

    InspectedCybozuClient client;
    const auto best = client.findAdminAccount(excluded);
    ASSERT_NE(nullptr, best);
    EXPECT_EQ("12", best->getId());
    EXPECT_EQ(twenty, best->getSyncUsersId());
    EXPECT_EQ("twenty", best->getLoginId());
    EXPECT_EQ("p2", best->getPassword());
    EXPECT_EQ("1", best->getLevel());
    EXPECT_EQ("15", client.findAdminAccount(twenty)->getId()) << "the highest status wins";

    // A row whose login was refused only when no other qualifies.
    auto& users = Qmsy::Service::ServiceManager::getInstance().getUserService();
    const auto rows = users.listUsers(0, 0, 0);
    for (const auto& row : *rows) {
        if (row.getId() != refused && row.getStatus() >= 20) {
            Qmsy::DB::Users changed = row;
            changed.setStatus(0);
            users.saveUsers(changed);
        }
    }
    EXPECT_EQ("11", client.findAdminAccount(excluded)->getId());
    EXPECT_EQ(nullptr, client.findAdminAccount(refused));
}

}  // namespace
