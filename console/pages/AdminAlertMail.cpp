/*
 * Serves the alert-mail settings page. assign dispatches on the posted action buttons to a test
 * mail, a settings update or the plain form; execute does nothing. The form shows the settings
 * read from AlertMailService and marks one auth method, one TLS choice and one alert choice. An
 * update trims and validates the posted fields before storing them. A test mail goes through
 * remoteEntry, and its failures become the error view.
 */
#include "console/pages/AdminAlertMail.h"

#include "console/CgiRequest.h"
#include "console/FormText.h"
#include "console/Messages.h"
#include "console/PageOutput.h"
#include "console/PageTable.h"
#include "console/RemoteModule.h"
#include "console/Templates.h"
#include "runtime/Exception.h"
#include "runtime/Logger.h"
#include "store/AlertMailService.h"

namespace Qmsy::CGI::Page {

namespace {

// "TRUE" and "FALSE" are both written as the form's flag values and compared with the posted alert
// flag; the comparison is exact.
constexpr char FLAG_TRUE[] = "TRUE";
constexpr char FLAG_FALSE[] = "FALSE";
// The only auth value that needs no user name.
constexpr char AUTH_NONE[] = "NONE";

// Throws Qmsy::Exception (code 0) with the first rule that `posted` breaks.
void validate(const Service::AlertMailSettings& posted) {
    // Only these four fields are checked for control bytes; the password and port are not. The
    // message names the offending field.
    const std::pair<const std::string*, const std::string*> plainFields[] = {
        {&posted.host, &Message::ALERT_FIELD_HOST},
        {&posted.username, &Message::ALERT_FIELD_USER},
        {&posted.from, &Message::ALERT_FIELD_FROM},
        {&posted.to, &Message::ALERT_FIELD_TO}};
    for (const auto& [value, name] : plainFields) {
        if (hasControlByte(*value)) {
            throw Exception(Message::fillText(Message::ALERT_CONTROL_CHARACTER_FORMAT, *name), 0);
        }
    }
    // Any auth other than exactly "NONE" needs a user name, the empty auth included: auth "" with
    // username "" throws ALERT_USER_MISSING.
    if (posted.auth != AUTH_NONE && posted.username.empty()) {
        throw Exception(Message::ALERT_USER_MISSING, 0);
    }
    // Unless the posted flag is exactly "TRUE" (so "true" or a missing flag also count), the
    // required fields go unchecked and incomplete settings may be stored.
    if (posted.alertEnable != FLAG_TRUE) {
        return;
    }
    const std::pair<const std::string*, const std::string*> required[] = {
        {&posted.host, &Message::ALERT_HOST_MISSING},
        {&posted.auth, &Message::ALERT_AUTH_MISSING},
        {&posted.from, &Message::ALERT_FROM_MISSING},
        {&posted.to, &Message::ALERT_TO_MISSING}};
    // The order host, auth, from, to decides which missing field is reported when several are
    // empty.
    for (const auto& [value, message] : required) {
        if (value->empty()) {
            throw Exception(*message, 0);
        }
    }
}

}  // namespace

void AdminAlertMail::execute() {}

void AdminAlertMail::assign(const std::shared_ptr<PageContents>& contents) {
    Logger::trace("AdminAlertMail::assign()");
    // Send is checked first, so a POST with both buttons sends a mail and stores nothing. Any
    // non-POST request, or a POST with neither button, shows the form.
    if (isPost() && !request_->getPostParam(ACTION_SEND).empty()) {
        sendTestMail(contents);
    } else if (isPost() && !request_->getPostParam(ACTION_UPDATE).empty()) {
        updateSettings(contents);
    } else {
        assignForm(contents);
    }
}

void AdminAlertMail::assignForm(const std::shared_ptr<PageContents>& contents) {
    contents->setTemplate(Template::ADMIN_ALERT_MAIL);
    Logger::debug(std::string("output template: ") + Template::ADMIN_ALERT_MAIL);
    const Service::AlertMailService service;
    contents->setValue(Marker::CGI_NAME, getCgiName());
    contents->setValue(Marker::SMTP_HOST, service.getSmtpHost());
    contents->setValue(Marker::SMTP_PORT, std::to_string(service.getSmtpPort()));
    contents->setValue(Marker::SMTP_AUTH, service.getSmtpAuthName());
    contents->setValue(Marker::SMTP_USERNAME, service.getSmtpUsername());
    contents->setValue(Marker::ALERT_FROM, service.getAlertFrom());
    contents->setValue(Marker::ALERT_TO, service.getAlertTo());
    // Indexed by the stored method number. A number outside 1..4, such as -1 or 7, falls back to
    // index 0, so exactly one option is always marked.
    static const char* const METHOD_MARKERS[] = {
        Marker::SMTP_AUTH_NONE_SELECTED, Marker::SMTP_AUTH_CRAM_MD5_SELECTED,
        Marker::SMTP_AUTH_CRAM_SHA1_SELECTED, Marker::SMTP_AUTH_LOGIN_SELECTED,
        Marker::SMTP_AUTH_PLAIN_SELECTED};
    const int32_t method = service.getSmtpAuth();
    contents->setValue(METHOD_MARKERS[method >= 1 && method <= 4 ? method : 0],
                       MarkerValue::SELECTED);
    const bool tls = service.isSmtpTls();
    // Sets the flag value and exactly one of the two checked markers, so only one radio button of
    // each pair is checked.
    contents->setValue(Marker::SMTP_USE_TLS, tls ? FLAG_TRUE : FLAG_FALSE);
    contents->setValue(tls ? Marker::SMTP_USE_TLS_CHECKED : Marker::SMTP_NOT_USE_TLS_CHECKED,
                       MarkerValue::CHECKED);
    const bool alerts = service.isAlertEnabled();
    contents->setValue(Marker::ALERT_ENABLE, alerts ? FLAG_TRUE : FLAG_FALSE);
    contents->setValue(alerts ? Marker::ALERT_ENABLE_CHECKED : Marker::ALERT_DISABLE_CHECKED,
                       MarkerValue::CHECKED);
}

void AdminAlertMail::updateSettings(const std::shared_ptr<PageContents>& contents) {
    Logger::trace("AdminAlertMail::updateSettings()");
    Service::AlertMailSettings posted;
    // The auth, TLS and alert flags are not trimmed, so " TRUE" fails validate's exact comparison.
    // The password is trimmed, which drops its outer blanks.
    posted.host = trimmed(request_->getPostParam(FIELD_HOST));
    posted.port = trimmed(request_->getPostParam(FIELD_PORT));
    posted.auth = request_->getPostParam(FIELD_AUTH);
    posted.username = trimmed(request_->getPostParam(FIELD_USERNAME));
    posted.password = trimmed(request_->getPostParam(FIELD_PASSWORD));
    posted.tls = request_->getPostParam(FIELD_TLS);
    posted.alertEnable = request_->getPostParam(FIELD_ALERT_ENABLE);
    posted.from = trimmed(request_->getPostParam(FIELD_FROM));
    posted.to = trimmed(request_->getPostParam(FIELD_TO));
    // Runs before storeSettings, so a refusal throws before anything is written.
    validate(posted);
    Service::AlertMailService().storeSettings(posted);
    assignNoticeView(contents, Message::UPDATE_COMPLETED, PageCode::ADMIN_ALERT_MAIL);
}

void AdminAlertMail::sendTestMail(const std::shared_ptr<PageContents>& contents) {
    Logger::trace("AdminAlertMail::sendTestMail()");
    Service::AlertMailService service;
    // Tests the stored setting, not a posted one: settings must be saved with alerts on before a
    // test can go out.
    if (!service.isAlertEnabled()) {
        assignNoticeView(contents, Message::ALERT_TEST_NOT_SENT, PageCode::ADMIN_ALERT_MAIL);
        return;
    }
    std::string failure;
    bool sent = false;
    // sent becomes true only once sendAlert returns. Exceptions of other types leave assign
    // uncaught.
    try {
        remoteEntry().sendAlert(Message::ALERT_TEST_SUBJECT, Message::ALERT_TEST_BODY);
        sent = true;
    } catch (const Remote::RemoteError& e) {
        // The mail library's failure, or the module that sends mail cannot be loaded.
        failure = e.what();
    } catch (const Exception& e) {
        // The stored password cannot be deciphered with the key.
        failure = e.message();
    }
    if (sent) {
        assignNoticeView(contents, Message::ALERT_TEST_SENT, PageCode::ADMIN_ALERT_MAIL);
        return;
    }
    // The failure text is logged, then shown inside the formatted message on an error view that
    // leads back to this page.
    Service::AlertMailService::logSendFailure(failure);
    setMessage(Message::fillText(Message::ALERT_TEST_FAILED_FORMAT, failure));
    assignErrorView(contents, PageCode::ADMIN_ALERT_MAIL);
}

}  // namespace Qmsy::CGI::Page
