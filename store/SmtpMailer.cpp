/*
 * Reads each MAIL setting through the system service at every call and converts it to the form
 * deliver needs. The password is deciphered unless it equals the INI file's plain value.
 */
#include "store/SmtpMailer.h"

#include "runtime/Cipher.h"
#include "runtime/Constants.h"
#include "runtime/IniReader.h"
#include "store/PathResolver.h"
#include "store/ServiceManager.h"
#include "store/SystemService.h"
#include "store/detail/MailSettings.h"

namespace Qmsy::Service {

namespace {

// Used when the INI file gives no MAIL.SMTP_PASSWORD_KEY; 32 characters, of which the
// cipher takes the first 16.
constexpr char DEFAULT_PASSWORD_KEY[] = "Wq8eNf3KsZr5VbT2mYh6Lc9GxJp4Ud7A";

}  // namespace

SmtpMailer::SmtpMailer() : systemService_(&ServiceManager::getInstance().getSystemService()) {}

SmtpMailer::~SmtpMailer() = default;

std::string SmtpMailer::getHost() const {
    return systemService_->getValue(detail::mailCode(Const::SMTP_HOST));
}

uint16_t SmtpMailer::getPort() const {
    return detail::portOf(systemService_->getValue(detail::mailCode(Const::SMTP_PORT)));
}

int32_t SmtpMailer::getAuthMethod() const {
    return detail::authMethodOf(systemService_->getValue(detail::mailCode(Const::SMTP_AUTH)));
}

std::string SmtpMailer::getAuthMethodName() const {
    return detail::authMethodName(getAuthMethod());
}

std::string SmtpMailer::getUsername() const {
    // getUsername and getPassword each read the auth setting again. With no method set, the
    // credentials come back empty without their stored values being read.
    if (getAuthMethod() == detail::AUTH_NONE) {
        return std::string();
    }
    return systemService_->getValue(detail::mailCode(Const::SMTP_USERNAME));
}

std::string SmtpMailer::getPassword() const {
    if (getAuthMethod() == detail::AUTH_NONE) {
        return std::string();
    }
    const std::string stored = systemService_->getValue(detail::mailCode(Const::SMTP_PASSWORD));
    const std::string plain = readIniValue(PathResolver::getPath(PathType::INI_FILE), Const::MAIL,
                                           Const::SMTP_PASSWORD, std::string());
    // A stored value equal to the INI file's plain value came from the file and is used as is. For
    // example, with no table value, the service returns the INI text, which matches plain. Any
    // other non-empty value is treated as enciphered.
    if (stored.empty() || stored == plain) {
        return stored;
    }
    return decryptString(stored, getPasswordKey(), true);
}

std::string SmtpMailer::getPasswordKey() {
    // Unlike readIniValue, this variant throws when the file exists but cannot be read or parsed.
    return readIniValueOrFail(PathResolver::getPath(PathType::INI_FILE), Const::MAIL,
                              Const::SMTP_PASSWORD_KEY, DEFAULT_PASSWORD_KEY);
}

bool SmtpMailer::isTls() const {
    return detail::isFlagOn(systemService_->getValue(detail::mailCode(Const::SMTP_TLS)));
}

}  // namespace Qmsy::Service
