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
extern const std::string UNEXPECTED_ERROR;

}  // namespace Qmsy::CGI::Message
