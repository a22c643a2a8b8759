/*
 * Tests the administrator's alert mail page "aam" through the page fixture: settings posts and
 * their checks, the stored password, and test mails sent to a local SMTP server. Every post
 * carries the session's form token, and each request reads and writes the same system service
 * values under "MAIL.", so later requests in a test see what earlier ones stored. The test mail
 * tests start an SMTP test server per round and point the stored host and port at it before
 * posting the send action.
 */
#include "console/pages/AdminAlertMail.h"

#include <gtest/gtest.h>

#include <memory>

#include "runtime/Cipher.h"
#include "runtime/Ms932.h"
#include "store/ServiceManager.h"
#include "store/SmtpMailer.h"
#include "store/SystemService.h"
#include "tests/console/PageFixture.h"
#include "tests/support/SmtpTestServer.h"
#include "tests/support/TrustedAuthority.h"

namespace {

using QmsyTest::HTML;
using QmsyTest::PageAnswer;
using QmsyTest::PageRequest;
using QmsyTest::sjis;
using QmsyTest::SmtpTestServer;

// The account the SMTP test server accepts; the page must send these after the posted form value
// has been decoded.
constexpr char USER[] = "mail-user";
// The blank is posted as "+" (for example "p4ss+w0rd"), so this value is only reached if the page
// form-decodes the field.
constexpr char PASSWORD[] = "p4ss w0rd";

// The page's success text, converted with sjis so it can be found in the page's answer.
const std::string UPDATED = sjis("更新が完了しました。");

class AdminAlertMailTest : public QmsyTest::PageTest {
  protected:
    static Qmsy::Service::SystemService& system() {
        return Qmsy::Service::ServiceManager::getInstance().getSystemService();
    }
    // Reads what the page stored, for example stored("SMTP_HOST") reads "MAIL.SMTP_HOST".
    static std::string stored(const std::string& key) { return system().getValue("MAIL." + key); }

    PageAnswer post(const std::string& body) {
        PageRequest request;
        request.method = "POST";
        // The caller's fields come after the page name and the form token, so a body only has to
        // list the fields a case needs.
        request.body = "page=aam&" + formFields(true) + "&" + body;
        return run(request);
    }
    PageAnswer form() {
        PageRequest request;
        request.query = "page=aam";
        return run(request);
    }
    // The settings of a server on this machine, alerts on; the password posted when given.
    PageAnswer store(uint16_t port, const std::string& auth, bool tls,
                     const std::string& password = "") {
        // Alerts are always on here, with both addresses given ("%40" is "@"). The password field
        // is sent even when empty, which keeps the stored one.
        return post(
            "action_update=1&smtp_host=localhost&smtp_port=" + std::to_string(port) +
            "&smtp_auth=" + auth + "&smtp_username=" + USER + "&smtp_password=" + password +
            "&smtp_use_tls=" + (tls ? "TRUE" : "FALSE") +
            "&alert_enable=TRUE&alert_from=alert%40example.com&alert_to=admin%40example.com");
    }
};

// The cases run in order against one store: the host stays empty until the lower-case case stores
// "c.example", and every later refused case must leave "c.example" in place.
TEST_F(AdminAlertMailTest, SettingsAreCheckedBeforeAnythingIsStored) {
    struct Case {
        std::string label;
        std::string body;
        std::string message;  // empty: stored
        std::string host;     // what MAIL.SMTP_HOST holds afterwards
    };
    const Case cases[] = {
        {"NONE with everything empty", "smtp_auth=NONE&alert_enable=FALSE", "", ""},
        {"LOGIN without a user, alerts off",
         "smtp_host=a.example&smtp_auth=LOGIN&alert_enable=FALSE",
         "認証タイプが NONE でない場合、ユーザーを入力してください。", ""},
        {"no method and no user", "smtp_host=a.example&alert_enable=FALSE",
         "認証タイプが NONE でない場合、ユーザーを入力してください。", ""},
        {"alerts on without a host", "smtp_auth=NONE&alert_enable=TRUE&alert_from=f&alert_to=t",
         "ホストを入力してください。", ""},
        {"alerts on without a sender",
         "smtp_host=b.example&smtp_auth=NONE&alert_enable=TRUE&alert_to=t",
         "送信元メールアドレスを入力してください。", ""},
        {"alerts on without a recipient",
         "smtp_host=b.example&smtp_auth=NONE&alert_enable=TRUE&alert_from=f",
         "送信先メールアドレスを入力してください。", ""},
        {"lower-case true skips the alert checks",
         "smtp_host=+c.example+&smtp_auth=NONE&alert_enable=true", "", "c.example"},
        {"a line feed in the host", "smtp_host=d.example%0D%0ARCPT+TO:x&smtp_auth=NONE",
         "ホストに改行などの制御文字は使用できません。", "c.example"},
        {"a line feed in the sender", "smtp_host=e.example&smtp_auth=NONE&alert_from=a%0Ab",
         "送信元メールアドレスに改行などの制御文字は使用できません。", "c.example"},
        {"a tab in the recipient", "smtp_host=e.example&smtp_auth=NONE&alert_to=a%09b",
         "送信先メールアドレスに改行などの制御文字は使用できません。", "c.example"},
        {"a line feed in the user", "smtp_host=e.example&smtp_auth=LOGIN&smtp_username=u%0Ax",
         "ユーザーに改行などの制御文字は使用できません。", "c.example"},
    };
    for (const Case& c : cases) {
        // Each case posts only its own fields, so any field it leaves out is absent from the
        // request.
        const PageAnswer answer = post("action_update=1&" + c.body);
        EXPECT_EQ(HTML, answer.contentType) << c.label;
        // An empty message means the case is expected to store its values and answer with the
        // success text.
        const std::string expected = c.message.empty() ? UPDATED : sjis(c.message);
        EXPECT_TRUE(answer.holds(expected)) << c.label << "\n" << answer.body;
        if (c.message.empty()) {
            // A stored update links back to the form page; a refused one (else branch) goes back
            // through the browser history so the typed values stay.
            EXPECT_TRUE(answer.holds("?page=aam")) << c.label;
        } else {
            // Back to the form as it was filled in.
            EXPECT_TRUE(
                answer.holds("id=\"back\" href=\"zezoda.did?page=am\" "
                             "data-back=\"history\""))
                << c.label;
        }
        // "+c.example+" decodes to " c.example ", so the expected "c.example" shows the host is
        // trimmed before it is stored.
        EXPECT_EQ(c.host, stored("SMTP_HOST")) << c.label;
    }
    // The lower-case "true" is stored as posted, even though it did not trigger the alert checks.
    EXPECT_EQ("true", stored("ALERT_ENABLE"));
    // Neither action, and a GET: the form with what is stored.
    const PageAnswer shown = post("smtp_host=ignored");
    EXPECT_TRUE(shown.holds("value=\"c.example\"")) << shown.body;
    // The lower-case "true" stored above still marks alerts on in the form.
    EXPECT_TRUE(shown.holds("id=\"alert-enable\" checked")) << shown.body;
}

TEST_F(AdminAlertMailTest, PasswordIsStoredEncipheredAndNeverShown) {
    // "+p4ss+w0rd+" decodes to " p4ss w0rd "; trimmed, it equals PASSWORD.
    ASSERT_TRUE(store(25, "LOGIN", false, "+" + std::string("p4ss+w0rd") + "+").holds(UPDATED));
    const std::string enciphered = stored("SMTP_PASSWORD");
    // The stored value differs from the plain password, yet the next check decrypts it back with
    // the mailer's password key.
    EXPECT_NE(PASSWORD, enciphered);
    EXPECT_EQ(PASSWORD,
              Qmsy::decryptString(enciphered, Qmsy::Service::SmtpMailer::getPasswordKey(), true));
    // An empty field and one of blanks keep it.
    for (const std::string& blank : {std::string(), std::string("+++")}) {
        ASSERT_TRUE(store(25, "PLAIN", false, blank).holds(UPDATED));
        EXPECT_EQ(enciphered, stored("SMTP_PASSWORD")) << "[" << blank << "]";
    }
    const PageAnswer shown = form();
    // The form's password field is always drawn empty.
    EXPECT_TRUE(
        shown.holds("id=\"smtp-password\" size=\"40\" autocomplete=\"new-password\" value=\"\""));
    EXPECT_FALSE(shown.holds(PASSWORD));
    EXPECT_FALSE(shown.holds(enciphered));
    // No part of the password reaches the log.
    EXPECT_EQ(std::string::npos, logText().find("p4ss"));

    // Port "abc" is stored as posted; the form shows 25, the method and the flags.
    ASSERT_TRUE(post("action_update=1&smtp_host=h&smtp_port=abc&smtp_auth=cram-md5&smtp_username=u"
                     "&smtp_use_tls=yes&alert_enable=FALSE")
                    .holds(UPDATED));
    // The page does not check the port, so "abc" is stored as posted.
    EXPECT_EQ("abc", stored("SMTP_PORT"));
    const PageAnswer after = form();
    // The form shows 25 for the unreadable port, CRAM_MD5 for "cram-md5", and both "yes" and
    // "FALSE" read as the flags they name.
    for (const char* text :
         {"id=\"smtp-port\" size=\"6\" value=\"25\"", "<option value=\"CRAM_MD5\" selected>",
          "id=\"smtp-use-tls\" checked", "id=\"alert-disable\" checked"}) {
        EXPECT_TRUE(after.holds(text)) << text << "\n" << after.body;
    }
}

TEST_F(AdminAlertMailTest, TestMailGoesOutWithTheStoredSettings) {
    // One round with plain SMTP and one with TLS, each against a fresh server.
    for (const bool tls : {false, true}) {
        SmtpTestServer::Options options;
        // Only the TLS round gives the server a certificate for localhost.
        options.certificate =
            tls ? SmtpTestServer::Certificate::LOCALHOST : SmtpTestServer::Certificate::NONE;
        options.user = USER;
        options.password = PASSWORD;
        SmtpTestServer server(options);
        // Makes the server's certificate authority trusted while this round runs.
        QmsyTest::TrustedAuthority trust(server.caFile(), server.emptyCertDir());
        ASSERT_TRUE(store(server.port(), "LOGIN", tls, "p4ss+w0rd").holds(UPDATED));

        // Both actions: only the test mail, the form's values unused and not stored.
        const PageAnswer answer = post("action_send=1&action_update=1&smtp_host=other.example");
        EXPECT_TRUE(answer.holds(sjis("アラートメールをテスト送信しました。"))) << answer.body;
        EXPECT_TRUE(answer.holds("id=\"back\" href=\"zezoda.did?page=aam\"")) << answer.body;
        EXPECT_EQ("localhost", stored("SMTP_HOST"));

        // Exactly one mail per round, carrying the stored settings: TLS as set, LOGIN
        // authentication, and the stored recipient.
        const auto mails = server.mails();
        ASSERT_EQ(1u, mails.size()) << "tls " << tls;
        EXPECT_EQ(tls, mails[0].tls);
        EXPECT_EQ("LOGIN", mails[0].authMechanism);
        EXPECT_EQ(std::vector<std::string>{"admin@example.com"}, mails[0].rcptTos);
        EXPECT_EQ("[テスト] Pellisync の同期処理で問題が発生しています", mails[0].subject);
        // A fixed test text whose user line names user -1.
        EXPECT_EQ(
            "以下のユーザーの同期処理で問題が発生しています。\r\n"
            "ログファイルを参照して詳細を確認してください。\r\n\r\n対象ユーザー: [-1] テスト送信",
            mails[0].body);
    }
}

TEST_F(AdminAlertMailTest, TestMailFailureAndAlertsOffAreToldAsTheyAre) {
    // The port of a server that is stopped again at once, so nothing listens on it when the mail
    // is sent.
    uint16_t port = 0;
    {
        SmtpTestServer gone(SmtpTestServer::Options{});
        port = gone.port();
    }
    ASSERT_TRUE(store(port, "NONE", false).holds(UPDATED));
    // The send fails: the answer is still HTML, giving the failure text with the system's error,
    // and the failure is logged.
    const PageAnswer failed = post("action_send=1");
    EXPECT_EQ(HTML, failed.contentType);
    EXPECT_TRUE(failed.holds(sjis("テストメールの送信に失敗しました。("))) << failed.body;
    EXPECT_TRUE(failed.holds("Connection refused")) << failed.body;
    EXPECT_FALSE(failed.holds(sjis("アラートメールをテスト送信しました。")));
    EXPECT_NE(std::string::npos, logText().find("Failed to send mail. ("));

    // A live server, so that the check on its connection count can show the send never connected.
    SmtpTestServer server(SmtpTestServer::Options{});
    ASSERT_TRUE(
        post("action_update=1&smtp_host=127.0.0.1&smtp_port=" + std::to_string(server.port()) +
             "&smtp_auth=NONE&alert_enable=FALSE&alert_from=a%40example.com"
             "&alert_to=b%40example.com")
            .holds(UPDATED));
    const PageAnswer off = post("action_send=1");
    EXPECT_TRUE(off.holds(
        sjis("アラートメールが無効に設定されているため、テストメールは送信していません。")))
        << off.body;
    EXPECT_TRUE(off.holds("id=\"back\" href=\"zezoda.did?page=aam\""));
    // With alerts stored off, the send action only explains this, and the server counts no
    // connection.
    EXPECT_EQ(0, server.connections());
}

}  // namespace
