// The SMTP exchange of the alert mail: the subject's encoded words and the delivery. Apart
// from the settings, so that only the code that sends mail needs the mail library.
#include "store/SmtpMailer.h"

#include <Poco/Base64Encoder.h>
#include <Poco/Net/MailMessage.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/SMTPClientSession.h>
#include <Poco/Net/SecureSMTPClientSession.h>

#include <algorithm>
#include <sstream>

#include "net/CleartextWarning.h"
#include "net/TlsContext.h"
#include "runtime/Logger.h"
#include "store/detail/MailSettings.h"

namespace Qmsy::Service {

namespace {

// Lets deliver cast getAuthMethod's code straight to LoginMethod. If the library's enum values
// differ, the build fails here.
static_assert(detail::AUTH_NONE == Poco::Net::SMTPClientSession::AUTH_NONE &&
                  detail::AUTH_CRAM_MD5 == Poco::Net::SMTPClientSession::AUTH_CRAM_MD5 &&
                  detail::AUTH_CRAM_SHA1 == Poco::Net::SMTPClientSession::AUTH_CRAM_SHA1 &&
                  detail::AUTH_LOGIN == Poco::Net::SMTPClientSession::AUTH_LOGIN &&
                  detail::AUTH_PLAIN == Poco::Net::SMTPClientSession::AUTH_PLAIN,
              "the settings' login-method codes are the mail library's");

constexpr char WORD_START[] = "=?UTF-8?B?";
constexpr char WORD_END[] = "?=";
// Byte limits per encoded word. Base64 turns 39 bytes into 52 characters and 45 into 60, and each
// word adds the 12 characters of its start and end markers.
constexpr size_t FIRST_WORD_LIMIT = 39;
constexpr size_t LATER_WORD_LIMIT = 45;

std::string base64Line(const std::string& bytes) {
    std::ostringstream out;
    Poco::Base64Encoder encoder(out);
    // A line length of 0 stops the encoder from inserting line breaks, so each word is one
    // unbroken Base64 run.
    encoder.rdbuf()->setLineLength(0);
    encoder << bytes;
    encoder.close();
    return out.str();
}

// The byte count of a UTF-8 character, taken from its lead byte: below 0x80 one byte, below 0xE0
// two, below 0xF0 three, otherwise four.
size_t characterLength(unsigned char first) {
    if (first < 0x80) {
        return 1;
    }
    if (first < 0xE0) {
        return 2;
    }
    if (first < 0xF0) {
        return 3;
    }
    return 4;
}

}  // namespace

std::string SmtpMailer::encodeSubject(const std::string& subject) {
    std::string encoded = WORD_START;
    std::string word;
    size_t limit = FIRST_WORD_LIMIT;
    for (size_t i = 0; i < subject.size();) {
        const size_t length =
            std::min(characterLength(static_cast<unsigned char>(subject[i])), subject.size() - i);
        // Closes the word before a character that would overflow it. For example, a 3-byte
        // character arriving when the first word holds 37 bytes starts a new word, since 40 > 39.
        if (word.size() + length > limit) {
            // CRLF plus a space folds the header, so each later word goes on a continuation line
            // of the same Subject.
            encoded += base64Line(word) + WORD_END + "\r\n " + WORD_START;
            word.clear();
            limit = LATER_WORD_LIMIT;
        }
        word.append(subject, i, length);
        i += length;
    }
    return encoded + base64Line(word) + WORD_END;
}

void SmtpMailer::deliver(const Poco::Net::MailMessage& message) {
    Logger::trace("SmtpMailer::deliver()");
    const std::string host = getHost();
    const uint16_t port = getPort();
    const auto method = static_cast<Poco::Net::SMTPClientSession::LoginMethod>(getAuthMethod());
    const std::string username = getUsername();
    const std::string password = getPassword();
    const bool tls = isTls();

    Logger::debug("SMTP_HOST    : " + host);
    Logger::debug("SMTP_PORT    : " + std::to_string(port));
    Logger::debug("SMTP_AUTH    : " + detail::authMethodName(method));
    Logger::debug("SMTP_USERNAME: " + username);
    Logger::debug(std::string("SMTP_TLS     : ") + (tls ? "Y" : "N"));

    // Each session's destructor closes its connection when an exception leaves.
    if (!tls) {
        // Only LOGIN and PLAIN send the password readably over plain TCP, so only they warn. The
        // CRAM methods send a digest.
        if (method == Poco::Net::SMTPClientSession::AUTH_LOGIN ||
            method == Poco::Net::SMTPClientSession::AUTH_PLAIN) {
            Outbound::warnOfCleartextCredentials(
                "SMTP_AUTH " + detail::authMethodName(method) + " to " + host, host);
        }
        Poco::Net::SMTPClientSession session(host, port);
        session.login(method, username, password);
        session.sendMessage(message);
        session.close();
        return;
    }
    Poco::Net::SecureSMTPClientSession session(host, port);
    // login() without a method only greets the server, so that STARTTLS can be sent. The real
    // authentication follows on the encrypted channel.
    session.login();
    if (!session.startTLS(Outbound::clientTlsContext())) {
        Logger::error("Failed to STARTTLS.");
        session.close();
        throw Poco::Net::SMTPException("Failed to STARTTLS.");
    }
    session.login(method, username, password);
    session.sendMessage(message);
    session.close();
}

}  // namespace Qmsy::Service
