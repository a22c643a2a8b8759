// URIs of a client's settings: read, and written to the log.
#pragma once

#include <Poco/URI.h>

#include <string>

namespace Qmsy::Outbound {

// `text`, the value of the setting `key`, parsed. Throws Poco::SyntaxException "<key> is not
// a URI: <text as uriForLog writes it>" when the parser refuses it; the parser's own message,
// which may quote a piece of a password (a port that is none), is not passed on.
Poco::URI parseSettingUri(const std::string& key, const std::string& text);

// `text` for a log line or a message: its user information masked ("********", up to the last
// "@", maskUserInfo) and cut as the logger shortens a value.
std::string uriForLog(const std::string& text);

}  // namespace Qmsy::Outbound
