// The SMTP sender of the alert mail and the SMTP settings of section "MAIL".
#pragma once

#include <cstdint>
#include <string>

namespace Poco::Net {
class MailMessage;
}

namespace Qmsy::Service {

class SystemService;

// Reads the SMTP settings afresh on every call through the system service (the system
// table first, then the INI file) and delivers one message per `deliver`, over its own
// connection. Keeps no state besides the service, which it does not own.
class SmtpMailer {
  public:
    // Binds the system service of the global ServiceManager; reads nothing.
    SmtpMailer();
    ~SmtpMailer();
    SmtpMailer(const SmtpMailer&) = delete;
    SmtpMailer& operator=(const SmtpMailer&) = delete;

    // MAIL.SMTP_HOST; empty when missing.
    std::string getHost() const;
    // MAIL.SMTP_PORT, trimmed, as a 32-bit number cut to 16 bits; 25 when missing or not a
    // number.
    uint16_t getPort() const;
    // MAIL.SMTP_AUTH as the code of Poco::Net::SMTPClientSession::LoginMethod: 0 none,
    // 1 CRAM-MD5, 2 CRAM-SHA1, 3 LOGIN, 4 PLAIN.
    int32_t getAuthMethod() const;
    // "NONE", "CRAM_MD5", "CRAM_SHA1", "LOGIN" or "PLAIN".
    std::string getAuthMethodName() const;
    // MAIL.SMTP_USERNAME; empty, without reading it, when no method is set.
    std::string getUsername() const;
    // MAIL.SMTP_PASSWORD in the clear; empty, without reading it, when no method is set. A
    // stored value that is not the INI file's own (plain) value is deciphered with
    // getPasswordKey(). Throws Qmsy::QmsyException when that key is shorter than 16 bytes or
    // cannot be read.
    std::string getPassword() const;
    // The key text of the stored SMTP password's cipher: MAIL.SMTP_PASSWORD_KEY of the INI
    // file alone, or the built-in default when the file or the key is absent or empty. Throws
    // Qmsy::QmsyException when the file is there but cannot be read or parsed. Whoever stores
    // a password enciphers it with this key.
    static std::string getPasswordKey();
    // MAIL.SMTP_TLS as a flag ("TRUE", "YES" or "Y" in any case).
    bool isTls() const;

    // The UTF-8 `subject` as RFC 2047 Base64 words of at most 39 bytes for the first and 45
    // for each later one, never splitting a character, joined by CRLF and a blank.
    static std::string encodeSubject(const std::string& subject);

    // Sends `message` with the present settings. With TLS the session is upgraded with
    // STARTTLS before authenticating, the server's chain and name verified against the
    // system's trusted authorities; a server that refuses STARTTLS is logged and fails.
    // Throws what the mail library raises (Poco::Exception family), or
    // Poco::Net::SMTPException for a refused STARTTLS; nothing is sent then.
    void deliver(const Poco::Net::MailMessage& message);

  private:
    SystemService* systemService_;
};

}  // namespace Qmsy::Service
