#include "store/AlertMailService.h"

#include <Poco/Exception.h>
#include <Poco/Net/NetException.h>
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>

#include "runtime/Cipher.h"
#include "runtime/Ms932.h"
#include "store/SmtpMailer.h"
#include "tests/store/MailFixture.h"
#include "tests/support/SmtpTestServer.h"
#include "tests/support/TrustedAuthority.h"

using Qmsy::encryptForStorage;
using Qmsy::toMs932;

namespace {

using Qmsy::Service::AlertMailService;
using Qmsy::Service::SmtpMailer;
using QmsyTest::SmtpTestServer;
using QmsyTest::TrustedAuthority;

constexpr char USER[] = "alert-user";
constexpr char PASSWORD[] = "s3cret-Pa55";
// 29 characters of three bytes each: words of 13, 15 and 1 characters.
const std::string SUBJECT = "【警告】グループウェアがユーザーのパスワードを拒否しました";
const std::string BODY =
    "ユーザー taro のパスワードが拒否されました。\r\n設定を確認してください。\r\n";

class AlertMailServiceTest : public QmsyTest::MailTest {
  protected:
    void SetUp() override {
        MailTest::SetUp();
        writeIni({"ALERT_FROM=alert@example.com", "ALERT_TO=admin@example.com"});
    }
    // Points the settings at a new server; alerts on.
    void startServer(const SmtpTestServer::Options& options, const std::string& method, bool tls) {
        server_ = std::make_unique<SmtpTestServer>(options);
        setMail({{"SMTP_HOST", "localhost"},
                 {"SMTP_PORT", std::to_string(server_->port())},
                 {"SMTP_AUTH", method},
                 {"SMTP_USERNAME", USER},
                 {"SMTP_PASSWORD", encryptForStorage(PASSWORD, SmtpMailer::getPasswordKey())},
                 {"SMTP_TLS", tls ? "TRUE" : "FALSE"},
                 {"ALERT_ENABLE", "Yes"}});
    }

    std::unique_ptr<SmtpTestServer> server_;
};

TEST_F(AlertMailServiceTest, FlagsAreOnOnlyForTrueYesOrYInAnyCase) {
    const struct {
        const char* value;
        bool on;
    } cases[] = {
        {"TRUE", true}, {"true", true}, {"Yes", true},   {"y", true},   {"Y", true}, {"1", false},
        {"ON", false},  {" Y", false},  {"YES ", false}, {"no", false}, {"", false},
    };
    AlertMailService service;
    for (const auto& c : cases) {
        setMail({{"ALERT_ENABLE", c.value}, {"SMTP_TLS", c.value}});
        EXPECT_EQ(c.on, service.isAlertEnabled()) << "[" << c.value << "]";
        EXPECT_EQ(c.on, service.isSmtpTls()) << "[" << c.value << "]";
    }
}

TEST_F(AlertMailServiceTest, GettersReadTheSettingsAfresh) {
    AlertMailService service;
    EXPECT_EQ("admin@example.com", service.getAlertTo());
    setMail({{"SMTP_HOST", "mail.example.com"},
             {"SMTP_PORT", " 587 "},
             {"SMTP_AUTH", "cram-sha1"},
             {"SMTP_USERNAME", USER},
             {"SMTP_PASSWORD", encryptForStorage(PASSWORD, SmtpMailer::getPasswordKey())},
             {"SMTP_TLS", "y"},
             {"ALERT_FROM", "robot@example.com"},
             {"ALERT_TO", "root@example.com"}});
    EXPECT_EQ("mail.example.com", service.getSmtpHost());
    EXPECT_EQ(587, service.getSmtpPort());
    EXPECT_EQ(2, service.getSmtpAuth());
    EXPECT_EQ("CRAM_SHA1", service.getSmtpAuthName());
    EXPECT_EQ(USER, service.getSmtpUsername());
    EXPECT_EQ(PASSWORD, service.getSmtpPassword());
    EXPECT_TRUE(service.isSmtpTls());
    EXPECT_EQ("robot@example.com", service.getAlertFrom());
    EXPECT_EQ("root@example.com", service.getAlertTo());
}

// Authentication method (empty: none) and TLS.
class AlertMailDeliveryTest : public AlertMailServiceTest,
                              public ::testing::WithParamInterface<std::tuple<std::string, bool>> {
};

TEST_P(AlertMailDeliveryTest, MailArrivesInUtf8WithItsFoldedSubject) {
    const auto& [method, tls] = GetParam();
    SmtpTestServer::Options options;
    options.certificate =
        tls ? SmtpTestServer::Certificate::LOCALHOST : SmtpTestServer::Certificate::NONE;
    if (!method.empty()) {
        options.user = USER;
        options.password = PASSWORD;
    }
    startServer(options, method, tls);
    TrustedAuthority trust(server_->caFile(), server_->emptyCertDir());

    AlertMailService().sendAlert(toMs932(SUBJECT), toMs932(BODY));

    const auto mails = server_->mails();
    ASSERT_EQ(1u, mails.size());
    const auto& mail = mails[0];
    EXPECT_EQ(tls, mail.tls);
    EXPECT_EQ(method, mail.authMechanism);
    EXPECT_EQ(method.empty() ? "" : USER, mail.authLogin);
    EXPECT_EQ("alert@example.com", mail.mailFrom);
    EXPECT_EQ(std::vector<std::string>{"admin@example.com"}, mail.rcptTos);
    EXPECT_EQ("alert@example.com", mail.from);
    EXPECT_EQ("<admin@example.com>", mail.to);
    EXPECT_EQ(SUBJECT, mail.subject);
    EXPECT_NE(std::string::npos,
              mail.raw.find("\r\nSubject: " + SmtpMailer::encodeSubject(SUBJECT) + "\r\n"))
        << mail.raw;
    EXPECT_NE(std::string::npos, mail.raw.find("\r\nContent-Type: text/plain; charset=UTF-8\r\n"))
        << mail.raw;
    EXPECT_EQ("text/plain", mail.contentType);
    EXPECT_EQ("utf-8", mail.charset);
    EXPECT_EQ("base64", mail.transferEncoding);
    EXPECT_EQ(BODY, mail.body);
}

INSTANTIATE_TEST_SUITE_P(MethodsWithAndWithoutTls, AlertMailDeliveryTest,
                         ::testing::Combine(::testing::Values("", "CRAM-MD5", "CRAM-SHA1", "LOGIN",
                                                              "PLAIN"),
                                            ::testing::Bool()));

TEST_F(AlertMailServiceTest, NothingHappensWhileAlertsAreOff) {
    startServer({}, "", false);
    setMail("ALERT_ENABLE", "1");
    AlertMailService service;
    const std::string before = logText();
    service.sendAlert(toMs932(SUBJECT), toMs932(BODY));
    service.send("other@example.com", "subject", "body");
    // Only the reads of the settings themselves are logged.
    const std::regex settingsRead(R"(.*\[T\]\[zezoda\.did\] - System(Service|DAO)::\w+\(\))");
    std::istringstream added(logText().substr(before.size()));
    for (std::string line; std::getline(added, line);) {
        EXPECT_TRUE(std::regex_match(line, settingsRead)) << line;
    }

    // The server sees the one connection of the mail sent once alerts are on.
    setMail("ALERT_ENABLE", "TRUE");
    service.send("other@example.com", "subject", "body");
    EXPECT_EQ(1, server_->connections());
    const auto mails = server_->mails();
    ASSERT_EQ(1u, mails.size());
    EXPECT_EQ(std::vector<std::string>{"other@example.com"}, mails[0].rcptTos);
    EXPECT_EQ("subject", mails[0].subject);
}

TEST_F(AlertMailServiceTest, ControlCharactersInSenderRecipientOrSubjectAreRefused) {
    const struct {
        const char* from;
        const char* to;
        const char* subject;
    } cases[] = {
        {"alert@example.com\r\nRCPT TO:<x@example.org>", "admin@example.com", "subject"},
        {"alert@example.com", "admin@example.com>\r\nDATA", "subject"},
        {"alert@example.com", "admin@example.com\n", "subject"},
        {"alert@example.com", "admin@example.com", "subject\r\nBcc: x@example.org"},
        {"alert@example.com", "admin@example.com", "tab\there"},
        {"alert@example.com", "admin@example.com", "delete\x7F"},
    };
    startServer({}, "", false);
    AlertMailService service;
    for (const auto& c : cases) {
        setMail("ALERT_FROM", c.from);
        EXPECT_THROW(service.send(c.to, c.subject, "body"), Poco::InvalidArgumentException)
            << c.from << " " << c.to << " " << c.subject;
    }
    EXPECT_EQ(0, server_->connections());
}

TEST_F(AlertMailServiceTest, TheMailLibrarysFailureLeavesSendAlert) {
    startServer({}, "", false);
    const std::string port = std::to_string(server_->port());
    server_.reset();
    AlertMailService service;
    EXPECT_THROW(service.sendAlert("subject", "body"), Poco::Net::NetException);
    EXPECT_NE(std::string::npos, logText().find("SMTP_PORT    : " + port + "\n")) << logText();
}

}  // namespace
