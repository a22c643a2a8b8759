#include "store/AlertMailService.h"

#include "runtime/Constants.h"
#include "store/ServiceManager.h"
#include "store/SmtpMailer.h"
#include "store/SystemService.h"
#include "store/detail/MailSettings.h"

namespace Qmsy::Service {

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

}  // namespace Qmsy::Service
