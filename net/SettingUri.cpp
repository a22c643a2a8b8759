/*
 * Parses a setting's URI text. A parse failure is replaced by one naming the key and quoting the
 * text masked and shortened.
 */
#include "net/SettingUri.h"

#include <Poco/Exception.h>

#include "runtime/Logger.h"
#include "runtime/UriMask.h"

namespace Qmsy::Outbound {

Poco::URI parseSettingUri(const std::string& key, const std::string& text) {
    try {
        return Poco::URI(text);
    } catch (const Poco::SyntaxException&) {
        throw Poco::SyntaxException(key + " is not a URI", uriForLog(text));
    }
}

std::string uriForLog(const std::string& text) {
    return Logger::shorten(maskUserInfo(text, "********"));
}

}  // namespace Qmsy::Outbound
