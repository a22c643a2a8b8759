// Alert mails to the administrator over SMTP with the settings of section "MAIL".
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Qmsy::Service {

class SmtpMailer;
class SystemService;

// The texts of the settings of section "MAIL" as a form posts them.
struct AlertMailSettings {
    std::string host;
    std::string port;
    std::string auth;
    std::string username;
    // In the clear; empty keeps the stored one.
    std::string password;
    std::string tls;
    std::string alertEnable;
    std::string from;
    std::string to;
};

// Each caller builds one for a single use. Every getter reads its setting afresh through
// the system service (the system table first, then the INI file); the SMTP exchange itself
// is the mailer's.
class AlertMailService {
  public:
    // Builds the mailer over the system service of the global ServiceManager; reads nothing.
    AlertMailService();
    ~AlertMailService();
    AlertMailService(const AlertMailService&) = delete;
    AlertMailService& operator=(const AlertMailService&) = delete;

    std::string getSmtpHost() const;
    uint16_t getSmtpPort() const;
    // Method code 0 to 4 (none, CRAM-MD5, CRAM-SHA1, LOGIN, PLAIN) and its name.
    int32_t getSmtpAuth() const;
    std::string getSmtpAuthName() const;
    std::string getSmtpUsername() const;
    // The password in the clear.
    std::string getSmtpPassword() const;
    bool isSmtpTls() const;
    // MAIL.ALERT_ENABLE as a flag ("TRUE", "YES" or "Y" in any case).
    bool isAlertEnabled() const;
    std::string getAlertFrom() const;
    std::string getAlertTo() const;

    // Stores `settings` in the system table, one row per setting (the password enciphered
    // with SmtpMailer::getPasswordKey(), and only when given). The password is enciphered
    // before anything is stored: a key that cannot be used throws Qmsy::QmsyException and
    // stores nothing. The data layer's exceptions pass, the rows stored before them staying.
    void storeSettings(const AlertMailSettings& settings);

    // Sends one mail from MAIL.ALERT_FROM to the one address `to` when alerts are enabled;
    // otherwise returns at once, sending and logging nothing. `subject` and `body` are MS932;
    // they go out in UTF-8, the subject as encoded words, the body in Base64.
    // Throws Poco::InvalidArgumentException, before connecting, when the sender, `to` or
    // the subject holds a control character; else what SmtpMailer::deliver throws.
    void send(const std::string& to, const std::string& subject, const std::string& body);
    // send() to MAIL.ALERT_TO.
    void sendAlert(const std::string& subject, const std::string& body);
    // sendAlert, with any failure logged at error level as "Failed to send mail. (<text>)"
    // instead of thrown. False when the mail could not be sent.
    bool sendAlertOrLog(const std::string& subject, const std::string& body);
    // The error line "Failed to send mail. (<reason>)".
    static void logSendFailure(const std::string& reason);

  private:
    std::shared_ptr<SmtpMailer> mailer_;
    SystemService* systemService_;
};

}  // namespace Qmsy::Service
