/*
 * Reads and checks the relay's URL and key from SETTINGS; read fills both fields before it checks
 * either. The URL check runs first, so it is the one reported when both are bad.
 */
#include "console/oauth/RelaySettings.h"

#include "console/FormText.h"
#include "runtime/Logger.h"
#include "store/SettingsAccessor.h"

namespace Qmsy::OAuth {

bool RelaySettings::read(RelaySettings& settings) {
    const SettingsAccessor ini;
    settings.baseUrl = ini.get(SECTION_SETTINGS, URL_KEY);
    settings.key = ini.get(SECTION_SETTINGS, KEY_KEY);
    if (!isBaseUrl(settings.baseUrl)) {
        Logger::error(std::string("OAuth relay is not configured: ") + URL_KEY +
                      " is missing or not an http(s) base URL without a trailing slash.");
        return false;
    }
    // The length is counted in bytes, so a 16-character value with multibyte characters is
    // refused.
    if (settings.key.size() != KEY_LENGTH) {
        Logger::error(std::string("OAuth relay is not configured: ") + KEY_KEY +
                      " is missing or does not hold exactly 16 bytes.");
        return false;
    }
    return true;
}

bool RelaySettings::isBaseUrl(const std::string& url) {
    std::size_t host = 0;
    if (url.rfind("http://", 0) == 0) {
        host = 7;
    } else if (url.rfind("https://", 0) == 0) {
        host = 8;
    } else {
        return false;
    }
    if (url.size() == host || url[host] == '/' || url.back() == '/') {
        return false;
    }
    // Every byte is checked, the scheme included; any non-visible byte or a "?" or "#" makes the
    // whole URL fail.
    for (const char c : url) {
        if (!CGI::isVisibleAscii(c) || c == '?' || c == '#') {
            return false;
        }
    }
    return true;
}

}  // namespace Qmsy::OAuth
