// The console's texts shown to people, in MS932.
#pragma once

#include <string>

// Each constant holds the MS932 form of the text beside it in console/MessageTexts.inc.
namespace Qmsy::CGI::Message {

extern const std::string PAGE_TITLE;
extern const std::string NO_CONTENT;
extern const std::string NOT_ADMINISTRATOR;
extern const std::string LOGIN_PARAMS_MISSING;
extern const std::string LOGIN_ID_MISSING;
extern const std::string AUTHENTICATION_FAILED;
// Takes the conversion failure's text at "%s".
extern const std::string SYSTEM_ERROR_FORMAT;
extern const std::string ADMINISTRATOR_NOT_AUTHENTICATED;
extern const std::string SESSION_INVALID;
extern const std::string USER_BUSY;
// A change refused because the user's lock directory exists.
extern const std::string USER_LOCKED;
extern const std::string BODY_TOO_LARGE;
// A POST without the session's form token.
extern const std::string REQUEST_REFUSED;
extern const std::string UNEXPECTED_ERROR;
// A page for one user whose "uid" names no registered user.
extern const std::string USER_NOT_SPECIFIED;
// The history pages' labels of a row's level.
extern const std::string LEVEL_INFO;
extern const std::string LEVEL_ERROR;

// The calendar settings pages.
extern const std::string CALENDAR_URL_MISSING;
extern const std::string CALENDAR_URL_INVALID;
extern const std::string CALENDAR_ID_MISSING;
extern const std::string CALENDAR_ID_UNUSABLE;
// Takes the whole domain setting at "%s".
extern const std::string CALENDAR_ID_OUTSIDE_DOMAINS_FORMAT;
extern const std::string GOOGLE_AUTHORISATION_FAILED;
// The notice on the form after a token of the relay was stored.
extern const std::string AUTHORISATION_COMPLETED;
extern const std::string PASSWORD_REFLECTED;
extern const std::string UPDATE_COMPLETED;
extern const std::string SYNC_STARTED;
extern const std::string SYNC_RUNNING;
extern const std::string SYNC_STOPPED;
extern const std::string STATUS_DISABLED;
extern const std::string STATUS_RUNNING;
extern const std::string STATUS_STOPPED;
extern const std::string STATUS_SYNC_ON;

// The direct exchange of a Google authorization code.
extern const std::string AUTHORIZATION_CODE_REQUIRED;
extern const std::string GOOGLE_SERVER_UNREACHABLE;
// The administrator's user list: the status labels, and what is added to an enabled user's
// label while the user's lock directory exists.
extern const std::string USER_LIST_DISABLED;
extern const std::string USER_LIST_SYNC_ON;
extern const std::string USER_LIST_STOPPED;
extern const std::string USER_LIST_RUNNING_SUFFIX;

// The alert-mail page.
extern const std::string ALERT_USER_MISSING;
extern const std::string ALERT_HOST_MISSING;
extern const std::string ALERT_AUTH_MISSING;
extern const std::string ALERT_FROM_MISSING;
extern const std::string ALERT_TO_MISSING;
// Takes the field's name at "%s".
extern const std::string ALERT_CONTROL_CHARACTER_FORMAT;
extern const std::string ALERT_FIELD_HOST;
extern const std::string ALERT_FIELD_USER;
extern const std::string ALERT_FIELD_FROM;
extern const std::string ALERT_FIELD_TO;
extern const std::string ALERT_TEST_SUBJECT;
extern const std::string ALERT_TEST_BODY;
extern const std::string ALERT_TEST_SENT;
extern const std::string ALERT_TEST_NOT_SENT;
// Takes the mail library's reason at "%s".
extern const std::string ALERT_TEST_FAILED_FORMAT;

// The format with its first "%s" replaced by `text`; a format without one stands as it is.
std::string fillText(const std::string& format, const std::string& text);

}  // namespace Qmsy::CGI::Message
