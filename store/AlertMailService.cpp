#include "store/AlertMailService.h"

#include <Poco/Exception.h>
#include <Poco/Net/MailMessage.h>
#include <Poco/Net/MailRecipient.h>

#include <exception>

#include "runtime/Constants.h"
#include "runtime/Logger.h"
#include "runtime/Ms932.h"
#include "store/ServiceManager.h"
#include "store/SmtpMailer.h"
#include "store/SystemService.h"
#include "store/detail/MailSettings.h"

namespace Qmsy::Service {

namespace {

constexpr char CONTENT_TYPE[] = "text/plain; charset=UTF-8";
constexpr char MAIL_FAILED_PREFIX[] = "Failed to send mail. (";

}  // namespace

AlertMailService::AlertMailService()
    : mailer_(std::make_shared<SmtpMailer>()),
      systemService_(&ServiceManager::getInstance().getSystemService()) {}

AlertMailService::~AlertMailService() = default;

std::string AlertMailService::getSmtpHost() const {
    return mailer_->getHost();
}

uint16_t AlertMailService::getSmtpPort() const {
    return mailer_->getPort();
}

int32_t AlertMailService::getSmtpAuth() const {
    return mailer_->getAuthMethod();
}

std::string AlertMailService::getSmtpAuthName() const {
    return mailer_->getAuthMethodName();
}

std::string AlertMailService::getSmtpUsername() const {
    return mailer_->getUsername();
}

std::string AlertMailService::getSmtpPassword() const {
    return mailer_->getPassword();
}

bool AlertMailService::isSmtpTls() const {
    return mailer_->isTls();
}

bool AlertMailService::isAlertEnabled() const {
    return detail::isFlagOn(systemService_->getValue(detail::mailCode(Const::ALERT_ENABLE)));
}

std::string AlertMailService::getAlertFrom() const {
    return systemService_->getValue(detail::mailCode(Const::ALERT_FROM));
}

std::string AlertMailService::getAlertTo() const {
    return systemService_->getValue(detail::mailCode(Const::ALERT_TO));
}

void AlertMailService::send(const std::string& to, const std::string& subject,
                            const std::string& body) {
    if (!isAlertEnabled()) {
        return;
    }
    const std::string from = getAlertFrom();
    const std::string utf8Subject = fromMs932(subject);
    detail::refuseControlCharacters("Mail sender", from);
    detail::refuseControlCharacters("Mail recipient", to);
    detail::refuseControlCharacters("Mail subject", utf8Subject);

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
        Logger::error(MAIL_FAILED_PREFIX + e.displayText() + ")");
    } catch (const std::exception& e) {
        Logger::error(MAIL_FAILED_PREFIX + std::string(e.what()) + ")");
    }
    return false;
}

}  // namespace Qmsy::Service
