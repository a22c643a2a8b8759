// The administrator's alert-mail page "aam": the SMTP and alert settings and a test mail.
#pragma once

#include <memory>
#include <string>

#include "console/PageController.h"

namespace Qmsy::CGI::Page {

// Shows the stored settings of section "MAIL" (never the password), stores the posted ones
// in the system table ("action_update") or sends a test alert mail with the stored ones
// ("action_send", which wins when both are posted). All of it happens in assign.
class AdminAlertMail : public PageController {
  public:
    // The form's fields.
    static constexpr char FIELD_HOST[] = "smtp_host";
    static constexpr char FIELD_PORT[] = "smtp_port";
    static constexpr char FIELD_AUTH[] = "smtp_auth";
    static constexpr char FIELD_USERNAME[] = "smtp_username";
    static constexpr char FIELD_PASSWORD[] = "smtp_password";
    static constexpr char FIELD_TLS[] = "smtp_use_tls";
    static constexpr char FIELD_ALERT_ENABLE[] = "alert_enable";
    static constexpr char FIELD_FROM[] = "alert_from";
    static constexpr char FIELD_TO[] = "alert_to";
    static constexpr char ACTION_SEND[] = "action_send";
    static constexpr char ACTION_UPDATE[] = "action_update";

    void execute() override;
    void assign(const std::shared_ptr<PageContents>& contents) override;

    // Checks and stores the posted settings, then fills the notice. Throws Qmsy::Exception
    // (code 0) with the first refusal's text, storing nothing; the data layer's exceptions
    // pass, the settings stored before them staying stored.
    void updateSettings(const std::shared_ptr<PageContents>& contents);
    // Sends the test alert mail with the stored settings when alerts are on, and fills the
    // notice: sent, not sent (alerts off), or the error view with the mail library's reason.
    void sendTestMail(const std::shared_ptr<PageContents>& contents);

  private:
    void assignForm(const std::shared_ptr<PageContents>& contents);
};

}  // namespace Qmsy::CGI::Page
