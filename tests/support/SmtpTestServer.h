// A real SMTP server on 127.0.0.1 run as a child process, with the mails it accepted.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

namespace QmsyTest {

// One accepted message: its envelope, how the session was authenticated and protected,
// its raw text, and what an independent mail parser decodes of it.
struct CapturedMail {
    std::string mailFrom;
    std::vector<std::string> rcptTos;
    std::string authMechanism;  // empty without authentication
    std::string authLogin;
    bool tls = false;
    std::string raw;  // the message as received, byte for byte
    std::string from;
    std::string to;
    std::string subject;  // decoded from its encoded words, UTF-8
    std::string contentType;
    std::string charset;
    std::string transferEncoding;
    std::string body;  // decoded, UTF-8
};

// The server listens on a free port from construction until destruction. With a
// certificate it offers STARTTLS; with a user it requires authentication (LOGIN, PLAIN,
// CRAM-MD5 or CRAM-SHA1) before a mail, and after STARTTLS when it offers it.
class SmtpTestServer {
  public:
    enum class Certificate { NONE, LOCALHOST, WRONG_NAME };
    struct Options {
        Certificate certificate = Certificate::NONE;
        bool refuseStarttls = false;
        std::string user;  // empty: no authentication asked
        std::string password;
    };

    // Throws std::runtime_error when the server does not start.
    explicit SmtpTestServer(const Options& options);
    ~SmtpTestServer();
    SmtpTestServer(const SmtpTestServer&) = delete;
    SmtpTestServer& operator=(const SmtpTestServer&) = delete;

    uint16_t port() const { return port_; }
    // The authority that issued the server's certificate, and one that issued nothing;
    // empty without a certificate.
    const std::string& caFile() const { return caFile_; }
    const std::string& otherCaFile() const { return otherCaFile_; }
    // An empty directory, for SSL_CERT_DIR, so that only the chosen file is trusted.
    std::string emptyCertDir() const { return work_.file("empty-cert-dir"); }

    // Connections accepted so far.
    int32_t connections() const;
    // Messages accepted so far, oldest first.
    std::vector<CapturedMail> mails() const;

  private:
    TempDir work_;
    std::unique_ptr<PipedChild> child_;
    uint16_t port_ = 0;
    std::string caFile_;
    std::string otherCaFile_;
};

}  // namespace QmsyTest
