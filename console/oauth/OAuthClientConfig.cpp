/*
 * Reads the Google OAuth client settings from SETTINGS of the INI file on every call and assembles
 * the consent-page URL from them. The app type picks the setting keys through registrationOf.
 * Every getter goes through required, so an empty setting logs one error line and throws before
 * anything uses it.
 */
#include "console/oauth/OAuthClientConfig.h"

#include "console/oauth/CallbackAddress.h"
#include "runtime/Exception.h"
#include "runtime/Logger.h"
#include "runtime/PercentEncoding.h"
#include "store/SettingsAccessor.h"

namespace Qmsy::OAuth {

namespace {

constexpr char CLIENT_ID_PREFIX[] = "GOOGLE_OAUTH_CLIENT_ID_";
constexpr char CLIENT_SECRET_PREFIX[] = "GOOGLE_OAUTH_CLIENT_SECRET_";
constexpr char FALLBACK[] = "FALLBACK";

// Each listed type keeps its own decimal suffix and every other type shares the fallback one: 4
// gives "GOOGLE_OAUTH_CLIENT_ID_4", while 7 gives "GOOGLE_OAUTH_CLIENT_ID_FALLBACK".
std::string registrationOf(int32_t appType) {
    switch (appType) {
        case 1:
        case 3:
        case 4:
        case 50:
        case 51:
        case 100:
        case 101:
            return std::to_string(appType);
        default:
            return FALLBACK;
    }
}

// The message names only the key and never its value, so a secret cannot reach the log or the
// exception.
[[noreturn]] void throwMissing(const std::string& key, const char* problem) {
    const std::string message =
        "Google OAuth setting " + key + " is " + problem + " in section SETTINGS of qmsy.ini.";
    Logger::error(message);
    throw QmsyException(message, 0);
}

// The setting `key`; throws when it is empty.
std::string required(const std::string& key) {
    const std::string value = SettingsAccessor().get(SECTION_SETTINGS, key);
    if (value.empty()) {
        throwMissing(key, "missing");
    }
    return value;
}

// A value of the authorization URL's query: ":", "/" and "@" may stand there as they are.
std::string encodeQueryValue(const std::string& value) {
    return percentEncoded(value, ":/@");
}

}  // namespace

std::string OAuthClientConfig::getClientId() const {
    return required(clientIdKey(appType_));
}

std::string OAuthClientConfig::getClientSecret() const {
    return required(clientSecretKey(appType_));
}

std::string OAuthClientConfig::clientIdKey(int32_t appType) {
    return CLIENT_ID_PREFIX + registrationOf(appType);
}

std::string OAuthClientConfig::clientSecretKey(int32_t appType) {
    return CLIENT_SECRET_PREFIX + registrationOf(appType);
}

std::string OAuthClientConfig::getOAuthHost() {
    // The host is returned as written in the settings; canonicalHost is used only as a check, and
    // its lower-cased form is dropped.
    const std::string host = required(HOST_KEY);
    if (!CallbackAddress::isHost(host)) {
        throwMissing(HOST_KEY, "not a host with an optional port");
    }
    return host;
}

std::string OAuthClientConfig::getScope() {
    return required(SCOPE_KEY);
}

// The host is read first, then the scope, then the client id, so a missing host is the one
// reported when several settings are absent.
std::string buildAuthorizationUrl() {
    const std::string host = OAuthClientConfig::getOAuthHost();
    const std::string scope = OAuthClientConfig::getScope();
    const std::string clientId =
        OAuthClientConfig(OAuthClientConfig::AUTHORIZATION_APP_TYPE).getClientId();
    // Encoding keeps ":" and the letters, digits and "." of the redirect URI, so it appears
    // unchanged, matching what ExchangeCodeRequest sends.
    return "https://" + host + OAuthClientConfig::AUTHORIZATION_PATH +
           "?scope=" + encodeQueryValue(scope) +
           "&redirect_uri=" + encodeQueryValue(OAuthClientConfig::REDIRECT_URI) +
           "&response_type=code&client_id=" + encodeQueryValue(clientId);
}

}  // namespace Qmsy::OAuth
