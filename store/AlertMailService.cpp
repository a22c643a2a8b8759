/*
 * Settings side of the alert mail service. The SMTP settings come from the shared mailer, while
 * the alert switch, sender and recipient are read from the system service under the codes
 * detail::mailCode gives. storeSettings writes each setting back as its own row.
 */
#include "store/AlertMailService.h"

#include "runtime/Cipher.h"
#include "runtime/Constants.h"
#include "runtime/Logger.h"
#include "store/ServiceManager.h"
#include "store/SmtpMailer.h"
#include "store/SystemService.h"
#include "store/detail/MailSettings.h"

namespace Qmsy::Service {

// The system service is kept as a pointer into the global ServiceManager and is not owned here;
// only the mailer is made by this object.
AlertMailService::AlertMailService()
    : mailer_(std::make_shared<SmtpMailer>()),
      systemService_(&ServiceManager::getInstance().getSystemService()) {}

AlertMailService::~AlertMailService() = default;

// All seven SMTP getters just forward to the mailer.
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
    // The text stored under the ALERT_ENABLE code is read afresh, then turned into a flag by
    // isFlagOn.
    return detail::isFlagOn(systemService_->getValue(detail::mailCode(Const::ALERT_ENABLE)));
}

std::string AlertMailService::getAlertFrom() const {
    return systemService_->getValue(detail::mailCode(Const::ALERT_FROM));
}

std::string AlertMailService::getAlertTo() const {
    return systemService_->getValue(detail::mailCode(Const::ALERT_TO));
}

void AlertMailService::storeSettings(const AlertMailSettings& settings) {
    const std::string password =
        settings.password.empty()
            ? std::string()
            : encryptForStorage(settings.password, SmtpMailer::getPasswordKey());
    // Every text is stored as the form posted it, port and flags included, with no check here.
    systemService_->setValue(detail::mailCode(Const::SMTP_HOST), settings.host);
    systemService_->setValue(detail::mailCode(Const::SMTP_PORT), settings.port);
    systemService_->setValue(detail::mailCode(Const::SMTP_AUTH), settings.auth);
    systemService_->setValue(detail::mailCode(Const::SMTP_USERNAME), settings.username);
    // Skipping the write, rather than storing an empty text, is what keeps the stored cipher when
    // the form leaves the password blank.
    if (!password.empty()) {
        systemService_->setValue(detail::mailCode(Const::SMTP_PASSWORD), password);
    }
    systemService_->setValue(detail::mailCode(Const::SMTP_TLS), settings.tls);
    systemService_->setValue(detail::mailCode(Const::ALERT_ENABLE), settings.alertEnable);
    systemService_->setValue(detail::mailCode(Const::ALERT_FROM), settings.from);
    systemService_->setValue(detail::mailCode(Const::ALERT_TO), settings.to);
}

void AlertMailService::logSendFailure(const std::string& reason) {
    // sendAlertOrLog logs both of its failure cases through this one line.
    Logger::error("Failed to send mail. (" + reason + ")");
}

}  // namespace Qmsy::Service
