// The alert mail settings of the system table pointed at an SMTP test server. Header only:
// it needs the data store, which only some test executables link.
#pragma once

#include <memory>
#include <string>

#include "store/ServiceManager.h"
#include "tests/support/SmtpTestServer.h"

namespace QmsyTest {

// Alert mails from `from` to "admin@example.com" over SMTP on 127.0.0.1 port `port`, alerts
// on when `enabled`, set in the system table of the global ServiceManager.
inline void setAlertMail(const std::string& port, const std::string& from, bool enabled) {
    auto& system = Qmsy::Service::ServiceManager::getInstance().getSystemService();
    system.setValue("MAIL.SMTP_HOST", "127.0.0.1");
    system.setValue("MAIL.SMTP_PORT", port);
    system.setValue("MAIL.ALERT_FROM", from);
    system.setValue("MAIL.ALERT_TO", "admin@example.com");
    system.setValue("MAIL.ALERT_ENABLE", enabled ? "YES" : "NO");
}

// A new SMTP test server without TLS or authentication, with setAlertMail pointed at it.
inline std::unique_ptr<SmtpTestServer> startAlertMail(const std::string& from, bool enabled) {
    auto smtp = std::make_unique<SmtpTestServer>(SmtpTestServer::Options{});
    setAlertMail(std::to_string(smtp->port()), from, enabled);
    return smtp;
}

}  // namespace QmsyTest
