// Sending the alert mail: the message built and handed to the SMTP mailer. Apart from the
// settings, so that only the code that sends mail needs the mail library.
#include "store/AlertMailService.h"

#include <Poco/Exception.h>
#include <Poco/Net/MailMessage.h>
#include <Poco/Net/MailRecipient.h>

#include <exception>

#include "runtime/Ms932.h"
#include "store/SmtpMailer.h"

namespace Qmsy::Service {

namespace {

constexpr char CONTENT_TYPE[] = "text/plain; charset=UTF-8";

// Throws Poco::InvalidArgumentException naming `what` when `text` holds a control character
// (below 0x20, or 0x7F), so that no setting can add header lines or SMTP commands.
void refuseControlCharacters(const std::string& what, const std::string& text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            throw Poco::InvalidArgumentException(what + " contains a control character");
        }
    }
}

}  // namespace

void AlertMailService::send(const std::string& to, const std::string& subject,
                            const std::string& body) {
    if (!isAlertEnabled()) {
        return;
    }
    const std::string from = getAlertFrom();
    const std::string utf8Subject = fromMs932(subject);
    refuseControlCharacters("Mail sender", from);
    refuseControlCharacters("Mail recipient", to);
    refuseControlCharacters("Mail subject", utf8Subject);

    Poco::Net::MailMessage message;
    message.setSender(from);
    message.addRecipient(Poco::Net::MailRecipient(Poco::Net::MailRecipient::PRIMARY_RECIPIENT, to));
    message.setSubject(SmtpMailer::encodeSubject(utf8Subject));
    message.setContentType(CONTENT_TYPE);
    message.setContent(fromMs932(body), Poco::Net::MailMessage::ENCODING_BASE64);
    mailer_->deliver(message);
}

void AlertMailService::sendAlert(const std::string& subject, const std::string& body) {
    send(getAlertTo(), subject, body);
}

bool AlertMailService::sendAlertOrLog(const std::string& subject, const std::string& body) {
    try {
        sendAlert(subject, body);
        return true;
    } catch (const Poco::Exception& e) {
        logSendFailure(e.displayText());
    } catch (const std::exception& e) {
        logSendFailure(e.what());
    }
    return false;
}

}  // namespace Qmsy::Service
