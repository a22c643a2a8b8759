/*
 * Tests the SMTP mailer's settings, read from the table with the ini file as fallback, and its
 * password handling with the key that deciphers it. It also checks how subjects are cut into UTF-8
 * encoded words. Delivery runs against a local test server over STARTTLS, with untrusted
 * certificates, a refused upgrade, cleartext logins and logged settings. The mail fixture supplies
 * writeIni, setMail and logText, and the delivery fixture points the settings at a new server.
 */
#include "store/SmtpMailer.h"

#include <Poco/Net/MailMessage.h>
#include <Poco/Net/MailRecipient.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/SSLException.h>
#include <Poco/Net/SSLManager.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/SocketAddress.h>
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "net/TlsContext.h"
#include "runtime/Cipher.h"
#include "runtime/Exception.h"
#include "tests/store/MailFixture.h"
#include "tests/support/SmtpTestServer.h"
#include "tests/support/TrustedAuthority.h"

using Qmsy::base64Encode;
using Qmsy::encryptForStorage;

namespace {

using Qmsy::Service::SmtpMailer;
using QmsyTest::SmtpTestServer;
using QmsyTest::TrustedAuthority;

// The key the mailer uses when the ini file names none, as the password-key test asserts; stored
// passwords here are enciphered with it.
constexpr char DEFAULT_KEY[] = "Wq8eNf3KsZr5VbT2mYh6Lc9GxJp4Ud7A";

class SmtpMailerTest : public QmsyTest::MailTest {
  protected:
    void SetUp() override {
        MailTest::SetUp();
        // Each test starts with an ini file, so an untouched test sees no host, port 25, method 0
        // and TLS off.
        writeIni();
    }
};

TEST_F(SmtpMailerTest, PortIsTheTrimmedNumberCutToSixteenBits) {
    // Surrounding whitespace is trimmed and a leading + accepted. A value that parses as a 32-bit
    // int keeps its low 16 bits: 70000 - 65536 = 4464, and -1 becomes 65535. Anything else, such
    // as 2147483648 (beyond int), hex, inner spaces or empty text, gives 25.
    const struct {
        const char* value;
        uint16_t port;
    } cases[] = {
        {"587", 587},       {" 587 ", 587},     {"\t465\r\n", 465},  {"+26", 26},
        {"70000", 4464},    {"-1", 65535},      {"65536", 0},        {"2147483647", 65535},
        {"-2147483648", 0}, {"2147483648", 25}, {"-2147483649", 25}, {"abc", 25},
        {"5x", 25},         {"5 87", 25},       {"-", 25},           {"0x1F", 25},
        {"", 25},           {" ", 25},
    };
    // One mailer serves every case because getPort reads the setting anew on each call.
    SmtpMailer mailer;
    for (const auto& c : cases) {
        setMail("SMTP_PORT", c.value);
        EXPECT_EQ(c.port, mailer.getPort()) << "[" << c.value << "]";
    }
}

TEST_F(SmtpMailerTest, SettingsComeFromTheIniFileWhenTheTableHasNone) {
    SmtpMailer mailer;
    EXPECT_EQ("", mailer.getHost());
    EXPECT_EQ(25, mailer.getPort());
    EXPECT_EQ(0, mailer.getAuthMethod());
    EXPECT_FALSE(mailer.isTls());

    // With the table empty these ini values apply; login maps to method 3.
    writeIni({"SMTP_HOST=mail.example.com", "SMTP_PORT=587", "SMTP_AUTH=login", "SMTP_TLS=yes"});
    EXPECT_EQ("mail.example.com", mailer.getHost());
    EXPECT_EQ(587, mailer.getPort());
    EXPECT_EQ(3, mailer.getAuthMethod());
    EXPECT_TRUE(mailer.isTls());

    setMail({{"SMTP_HOST", "relay.example.org"}, {"SMTP_PORT", "2525"}, {"SMTP_TLS", "no"}});
    EXPECT_EQ("relay.example.org", mailer.getHost());
    EXPECT_EQ(2525, mailer.getPort());
    EXPECT_FALSE(mailer.isTls());
}

TEST_F(SmtpMailerTest, AuthenticationMethodByNameInAnyCase) {
    // Case is ignored, - and _ are interchangeable, and md5 or sha1 alone name the CRAM variants.
    // A leading space, an inner space, an unknown mechanism or empty text gives 0, NONE.
    const struct {
        const char* value;
        int32_t method;
        const char* name;
    } cases[] = {
        {"cram-md5", 1, "CRAM_MD5"},
        {"CRAM_MD5", 1, "CRAM_MD5"},
        {"md5", 1, "CRAM_MD5"},
        {"Cram-Sha1", 2, "CRAM_SHA1"},
        {"cram_sha1", 2, "CRAM_SHA1"},
        {"SHA1", 2, "CRAM_SHA1"},
        {"login", 3, "LOGIN"},
        {"PLAIN", 4, "PLAIN"},
        {"XOAUTH2", 0, "NONE"},
        {"NONE", 0, "NONE"},
        {" login", 0, "NONE"},
        {"CRAM MD5", 0, "NONE"},
        {"", 0, "NONE"},
    };
    SmtpMailer mailer;
    for (const auto& c : cases) {
        setMail("SMTP_AUTH", c.value);
        EXPECT_EQ(c.method, mailer.getAuthMethod()) << "[" << c.value << "]";
        EXPECT_EQ(c.name, mailer.getAuthMethodName()) << "[" << c.value << "]";
    }
}

TEST_F(SmtpMailerTest, NoMethodLeavesUserNameAndPasswordEmpty) {
    // With an unknown method both getters return empty although the values are stored; switching
    // to plain makes them readable.
    setMail({{"SMTP_USERNAME", "alice"},
             {"SMTP_PASSWORD", encryptForStorage("secret", DEFAULT_KEY)},
             {"SMTP_AUTH", "XOAUTH2"}});
    SmtpMailer mailer;
    EXPECT_EQ("", mailer.getUsername());
    EXPECT_EQ("", mailer.getPassword());

    setMail("SMTP_AUTH", "plain");
    EXPECT_EQ("alice", mailer.getUsername());
    EXPECT_EQ("secret", mailer.getPassword());
}

TEST_F(SmtpMailerTest, StoredPasswordIsDecipheredUnlessItIsTheIniFilesOwn) {
    writeIni({"SMTP_AUTH=LOGIN", "SMTP_PASSWORD=typed by hand"});
    SmtpMailer mailer;
    EXPECT_EQ("typed by hand", mailer.getPassword());

    // Plain text in the table also comes back unchanged.
    setMail("SMTP_PASSWORD", "typed by hand");
    EXPECT_EQ("typed by hand", mailer.getPassword());

    const std::string stored = encryptForStorage("p@ss wörd", DEFAULT_KEY);
    setMail("SMTP_PASSWORD", stored);
    EXPECT_EQ("p@ss wörd", mailer.getPassword());

    // A value enciphered under another key deciphers to other bytes.
    setMail("SMTP_PASSWORD", encryptForStorage("p@ss wörd", "another key of 16+ bytes"));
    EXPECT_NE("p@ss wörd", mailer.getPassword());
}

TEST_F(SmtpMailerTest, PasswordKeyIsReadFromTheIniFileAlone) {
    EXPECT_EQ(DEFAULT_KEY, SmtpMailer::getPasswordKey());
    // An empty key line and a key put in the table both leave the built-in key in force.
    writeIni({"SMTP_PASSWORD_KEY="});
    EXPECT_EQ(DEFAULT_KEY, SmtpMailer::getPasswordKey());
    setMail("SMTP_PASSWORD_KEY", "from the table, ignored");
    EXPECT_EQ(DEFAULT_KEY, SmtpMailer::getPasswordKey());

    writeIni({"SMTP_AUTH=PLAIN", "SMTP_PASSWORD_KEY=0123456789abcdefXYZ"});
    EXPECT_EQ("0123456789abcdefXYZ", SmtpMailer::getPasswordKey());
    // A password enciphered with only the first 16 characters of the configured key still
    // deciphers under it.
    setMail("SMTP_PASSWORD", encryptForStorage("secret", "0123456789abcdef"));
    EXPECT_EQ("secret", SmtpMailer().getPassword());

    // A file the parser refuses (a duplicated line) never falls back to the built-in key.
    setMail("SMTP_AUTH", "PLAIN");
    writeIni({"SMTP_PASSWORD_KEY=0123456789abcdefXYZ", "SMTP_PASSWORD_KEY=0123456789abcdefXYZ"});
    EXPECT_THROW(SmtpMailer().getPassword(), Qmsy::QmsyException);
}

// The expected header text for words given as their UTF-8 contents.
std::string encodedWords(const std::vector<std::string>& words) {
    // Each word becomes =?UTF-8?B?...?= with newlines from base64Encode removed. Words after the
    // first are joined by CRLF and a space, as a folded header.
    std::string text;
    for (const auto& word : words) {
        std::string base64 = base64Encode(word);
        base64.erase(std::remove(base64.begin(), base64.end(), '\n'), base64.end());
        text += (text.empty() ? "" : "\r\n ") + std::string("=?UTF-8?B?") + base64 + "?=";
    }
    return text;
}

std::string repeat(const std::string& piece, size_t times) {
    std::string text;
    for (size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

TEST(SmtpMailerSubjectTest, WordsNeverSplitACharacter) {
    const std::string kanji = "\xE8\xAD\xA6";      // 警, three bytes
    const std::string accent = "\xC3\xA9";         // é, two bytes
    const std::string emoji = "\xF0\x9F\x93\xA7";  // four bytes
    // The first word holds at most 39 bytes and later words 45, cut only between whole characters.
    // So 100 b's split 39 + 45 + 16, and 14 three-byte characters (42 bytes) put 13 first. 36 e's
    // plus a four-byte character make 40, so that character moves whole. An empty subject still
    // yields one empty word.
    const struct {
        std::string subject;
        std::vector<std::string> words;
    } cases[] = {
        {"", {""}},
        {"Alert", {"Alert"}},
        {repeat("a", 39), {repeat("a", 39)}},
        {repeat("a", 40), {repeat("a", 39), "a"}},
        {repeat(kanji, 14), {repeat(kanji, 13), kanji}},
        {repeat("b", 100), {repeat("b", 39), repeat("b", 45), repeat("b", 16)}},
        {repeat("c", 37) + accent, {repeat("c", 37) + accent}},
        {repeat("c", 38) + "d" + accent, {repeat("c", 38) + "d", accent}},
        {repeat("e", 36) + emoji, {repeat("e", 36), emoji}},
        {repeat("f", 39) + repeat(kanji, 16), {repeat("f", 39), repeat(kanji, 15), kanji}},
        // A character cut short at the end keeps the bytes that are there.
        {"ab\xE8\xAD", {"ab\xE8\xAD"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encodedWords(c.words), SmtpMailer::encodeSubject(c.subject))
            << "[" << c.subject << "]";
    }
}

class SmtpMailerDeliveryTest : public SmtpMailerTest {
  protected:
    // Points the settings at a new server, LOGIN with the enciphered password, TLS on.
    void startServer(const SmtpTestServer::Options& options) {
        server_ = std::make_unique<SmtpTestServer>(options);
        setMail({{"SMTP_HOST", "localhost"},
                 {"SMTP_PORT", std::to_string(server_->port())},
                 {"SMTP_AUTH", "LOGIN"},
                 {"SMTP_USERNAME", "alert-user"},
                 {"SMTP_PASSWORD", encryptForStorage(PASSWORD, DEFAULT_KEY)},
                 {"SMTP_TLS", "Y"}});
    }
    static SmtpTestServer::Options tlsOptions(SmtpTestServer::Certificate certificate) {
        SmtpTestServer::Options options;
        options.certificate = certificate;
        options.user = "alert-user";
        options.password = PASSWORD;
        return options;
    }
    static std::unique_ptr<Poco::Net::MailMessage> message() {
        auto message = std::make_unique<Poco::Net::MailMessage>();
        message->setSender("alert@example.com");
        message->addRecipient(Poco::Net::MailRecipient(Poco::Net::MailRecipient::PRIMARY_RECIPIENT,
                                                       "admin@example.com"));
        message->setSubject(SmtpMailer::encodeSubject("test"));
        message->setContent("body");
        return message;
    }

    static constexpr char PASSWORD[] = "s3cret-Pa55";
    std::unique_ptr<SmtpTestServer> server_;
};

TEST_F(SmtpMailerDeliveryTest, StartTlsWithTheTrustedAuthorityCarriesTheLogin) {
    startServer(tlsOptions(SmtpTestServer::Certificate::LOCALHOST));
    // The trust object stays alive across the delivery below.
    TrustedAuthority trust(server_->caFile(), server_->emptyCertDir());
    // Taken before delivery so the comparisons afterwards can show the same context is still the
    // one in use.
    const Poco::Net::Context::Ptr shared = Qmsy::Outbound::clientTlsContext();
    SmtpMailer().deliver(*message());
    const auto mails = server_->mails();
    ASSERT_EQ(1u, mails.size());
    EXPECT_TRUE(mails[0].tls);
    EXPECT_EQ("LOGIN", mails[0].authMechanism);
    EXPECT_EQ("alert-user", mails[0].authLogin);
    // The upgrade used the process's one context and left the TLS set-up of the other
    // clients as it was.
    EXPECT_EQ(shared.get(), Qmsy::Outbound::clientTlsContext().get());
    EXPECT_EQ(shared.get(), Poco::Net::SSLManager::instance().defaultClientContext().get());
}

TEST_F(SmtpMailerDeliveryTest, UntrustedCertificatesEndTheDeliveryBeforeAnyMail) {
    const struct {
        const char* label;
        SmtpTestServer::Certificate certificate;
        bool otherAuthority;
    } cases[] = {
        {"certificate for another name", SmtpTestServer::Certificate::WRONG_NAME, false},
        {"unknown authority", SmtpTestServer::Certificate::LOCALHOST, true},
    };
    for (const auto& c : cases) {
        startServer(tlsOptions(c.certificate));
        // The wrong-name case trusts the server's own authority, so only the name can fail. The
        // other case trusts a different authority, so the chain can't be verified.
        TrustedAuthority trust(c.otherAuthority ? server_->otherCaFile() : server_->caFile(),
                               server_->emptyCertDir());
        EXPECT_THROW(SmtpMailer().deliver(*message()), Poco::Net::SSLException) << c.label;
        EXPECT_TRUE(server_->mails().empty()) << c.label;
        // A single connection: the failed handshake is neither retried nor followed by a
        // plain-text attempt.
        EXPECT_EQ(1, server_->connections()) << c.label;
    }
}

TEST_F(SmtpMailerDeliveryTest, RefusedStartTlsIsLoggedAndFailsWithoutFallingBackToPlainText) {
    SmtpTestServer::Options options;
    options.refuseStarttls = true;
    startServer(options);
    try {
        SmtpMailer().deliver(*message());
        FAIL() << "no exception";
    } catch (const Poco::Net::SMTPException& e) {
        EXPECT_EQ("Failed to STARTTLS.", e.message());
    }
    EXPECT_TRUE(server_->mails().empty());
    EXPECT_NE(std::string::npos, logText().find("[E][zezoda.did] - Failed to STARTTLS.\n"))
        << logText();
}

// LOGIN and PLAIN send the password readable by anyone on the way unless TLS protects them.
// 0.0.0.0 stands for another machine: it is no loopback address, and nothing answers there.
TEST_F(SmtpMailerDeliveryTest, LoginWithoutTlsToAnotherMachineWarnsOnce) {
    std::string closedPort;
    {
        // Binding to port 0 lets the system choose a free port. The socket closes at the end of
        // the block, so each delivery below fails to connect.
        Poco::Net::ServerSocket socket(Poco::Net::SocketAddress("127.0.0.1", 0));
        closedPort = std::to_string(socket.address().port());
    }
    const struct {
        const char* host;
        const char* auth;
        const char* tls;
        bool warned;
    } cases[] = {
        {"0.0.0.0", "LOGIN", "N", true},     {"0.0.0.0", "plain", "N", true},
        {"0.0.0.0", "CRAM-MD5", "N", false}, {"0.0.0.0", "LOGIN", "Y", false},
        {"127.0.0.1", "LOGIN", "N", false},  {"localhost", "PLAIN", "N", false},
    };
    const std::string warning = ": no TLS to another machine; the credentials travel in clear.";
    for (const auto& c : cases) {
        setMail({{"SMTP_HOST", c.host},
                 {"SMTP_PORT", closedPort},
                 {"SMTP_AUTH", c.auth},
                 {"SMTP_USERNAME", "alert-user"},
                 {"SMTP_TLS", c.tls}});
        // Only the log text this delivery adds is searched, so one case's warning can't count for
        // the next.
        const std::string before = logText();
        EXPECT_THROW(SmtpMailer().deliver(*message()), Poco::Exception) << c.auth;
        const std::string added = logText().substr(before.size());
        EXPECT_EQ(c.warned, added.find(warning) != std::string::npos)
            << c.host << " " << c.auth << " " << c.tls;
    }
    EXPECT_NE(std::string::npos,
              logText().find("[W][zezoda.did] - SMTP_AUTH LOGIN to 0.0.0.0" + warning + "\n"));
}

TEST_F(SmtpMailerDeliveryTest, SettingsAreLoggedForEveryDeliveryButNeverThePassword) {
    startServer(tlsOptions(SmtpTestServer::Certificate::LOCALHOST));
    // Also searched for below, so neither the plain password nor its enciphered form may reach the
    // log.
    const std::string stored = encryptForStorage(PASSWORD, DEFAULT_KEY);
    {
        TrustedAuthority trust(server_->caFile(), server_->emptyCertDir());
        SmtpMailer().deliver(*message());
    }
    // A refused login and a refused connection are logged the same way.
    setMail("SMTP_PASSWORD", encryptForStorage("Wr0ng-Pa55", DEFAULT_KEY));
    {
        TrustedAuthority trust(server_->caFile(), server_->emptyCertDir());
        EXPECT_THROW(SmtpMailer().deliver(*message()), Poco::Net::SMTPException);
    }
    // Taken before the server is destroyed, since the expected log lines need it afterwards.
    const std::string port = std::to_string(server_->port());
    server_.reset();
    // With the server gone nothing listens, so this delivery fails with a network error rather
    // than an SMTP reply.
    EXPECT_THROW(SmtpMailer().deliver(*message()), Poco::Net::NetException);

    const std::string log = logText();
    // One match per delivery: all three log the five settings in this order whatever their
    // outcome. Each .* skips the prefix written before a line's level mark.
    const std::regex lines(
        R"(\[D\]\[zezoda\.did\] - SMTP_HOST    : localhost\n.*\[D\]\[zezoda\.did\] - SMTP_PORT    : )" +
        port +
        R"(\n.*\[D\]\[zezoda\.did\] - SMTP_AUTH    : LOGIN\n)"
        R"(.*\[D\]\[zezoda\.did\] - SMTP_USERNAME: alert-user\n)"
        R"(.*\[D\]\[zezoda\.did\] - SMTP_TLS     : Y\n)");
    EXPECT_EQ(3, std::distance(std::sregex_iterator(log.begin(), log.end(), lines),
                               std::sregex_iterator()))
        << log;
    EXPECT_EQ(std::string::npos, log.find(PASSWORD)) << log;
    EXPECT_EQ(std::string::npos, log.find("Wr0ng-Pa55")) << log;
    EXPECT_EQ(std::string::npos, log.find(stored)) << log;
}

}  // namespace
