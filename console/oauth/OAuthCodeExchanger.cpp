/*
 * Wraps OAuthTokenClient for the console. The constructor reads the proxy settings once, and each
 * exchangeCode builds a fresh config and client with that proxy. Qmsy errors from the exchange are
 * turned into one fixed message for the user.
 */
#include "console/oauth/OAuthCodeExchanger.h"

#include "console/Messages.h"
#include "console/oauth/OAuthClientConfig.h"
#include "console/oauth/OAuthTokenClient.h"
#include "net/LogLine.h"
#include "runtime/Exception.h"
#include "runtime/Logger.h"
#include "runtime/UriMask.h"
#include "store/SettingsAccessor.h"

namespace Qmsy::OAuth {

// The port is logged as the raw text, but stored through getInt, so a non-numeric value falls back
// to DEFAULT_PROXY_PORT.
OAuthCodeExchanger::OAuthCodeExchanger(int32_t appType) : appType_(appType) {
    const SettingsAccessor settings;
    proxyUri_ = settings.get(SECTION_SETTINGS, KEY_PROXY_URI);
    proxyUser_ = settings.get(SECTION_SETTINGS, KEY_PROXY_USER);
    proxyPassword_ = settings.get(SECTION_SETTINGS, KEY_PROXY_PASSWORD);
    proxyHost_ = settings.get(SECTION_SETTINGS, KEY_PROXY_HOST);
    const std::string port = settings.get(SECTION_SETTINGS, KEY_PROXY_PORT);
    // User info in the URI is masked before it is shortened and logged; the password setting
    // itself is never logged.
    Logger::debug("proxyUri : " + Logger::shorten(maskUserInfo(proxyUri_, "********")));
    Logger::debug("proxyHost : " + Logger::shorten(proxyHost_));
    Logger::debug("proxyPort : " + Logger::shorten(port));
    Logger::debug("proxyUser : " + Logger::shorten(proxyUser_));
    proxyPort_ = settings.getInt(KEY_PROXY_PORT, DEFAULT_PROXY_PORT);
}

OAuthToken OAuthCodeExchanger::exchangeCode(const std::string& code) {
    try {
        const OAuthClientConfig config(appType_);
        OAuthTokenClient client(config);
        // Only one proxy form is applied: a non-empty URI replaces the host, port and credentials
        // from the separate keys.
        if (!proxyUri_.empty()) {
            client.setProxyUri(proxyUri_, proxyUser_, proxyPassword_);
        } else {
            client.setProxy(proxyHost_, proxyPort_, proxyUser_, proxyPassword_);
        }
        return client.exchangeCode(code);
    } catch (const Exception& e) {
        Logger::debug(::Qmsy::Outbound::formatLine("exchange code error : %s(%d)",
                                                   Logger::shorten(e.message()), e.code()));
        // The original message and code reach only the debug log; the caller always sees code 0
        // and the fixed text.
        throw Exception(CGI::Message::GOOGLE_SERVER_UNREACHABLE, 0);
    }
}

}  // namespace Qmsy::OAuth
