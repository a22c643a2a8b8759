// The console's texts shown to people, in MS932.
#pragma once

#include <string>

// Each constant holds the MS932 form of the text quoted beside its definition.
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

// The calendar settings pages.
extern const std::string CALENDAR_URL_MISSING;
extern const std::string CALENDAR_URL_INVALID;
extern const std::string CALENDAR_ID_MISSING;
extern const std::string CALENDAR_ID_UNUSABLE;
// Takes the whole domain setting at "%s".
extern const std::string CALENDAR_ID_OUTSIDE_DOMAINS_FORMAT;
extern const std::string GOOGLE_AUTHORISATION_FAILED;
extern const std::string PASSWORD_REFLECTED;
extern const std::string UPDATE_COMPLETED;
extern const std::string SYNC_STARTED;
extern const std::string SYNC_RUNNING;
extern const std::string SYNC_STOPPED;
extern const std::string STATUS_DISABLED;
extern const std::string STATUS_RUNNING;
extern const std::string STATUS_STOPPED;
extern const std::string STATUS_SYNC_ON;

}  // namespace Qmsy::CGI::Message
