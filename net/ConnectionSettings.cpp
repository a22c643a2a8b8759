/*
 * Reads the connection settings from section SETTINGS of the INI file into a ConnectionSettings,
 * looking up each key on its own, and parses HOST_URI. Each numeric key falls back to the struct's
 * own default. API_WAIT is capped, and a non-positive API_TIMEOUT is refused.
 */
#include "net/ConnectionSettings.h"

#include <algorithm>

#include "net/LogLine.h"
#include "net/SettingUri.h"
#include "runtime/Constants.h"
#include "runtime/DecimalText.h"
#include "runtime/IniReader.h"
#include "runtime/Logger.h"

namespace Qmsy::Outbound {

namespace {

// Upper bound of API_WAIT in milliseconds: a setting of 5000 becomes 3000, while std::min leaves a
// value of 0 or below as it is.
constexpr int32_t MAX_API_WAIT = 3000;
// A time-out of no seconds would leave an exchange without a deadline: the setting, the
// default used in its place.
const char* const TIMEOUT_REPLACED = "API_TIMEOUT : %d is no time-out; %d is used";
const char* const DEFAULT_HOST_URI = "http://localhost";

}  // namespace

ConnectionSettings ConnectionSettings::read(const std::string& iniPath) {
    using namespace ConnectionKeys;
    const auto text = [&iniPath](const char* key) {
        return readIniValue(iniPath, Qmsy::SECTION_SETTINGS, key, std::string());
    };
    ConnectionSettings settings;
    settings.accessMethod = text(ACCESS_METHOD);
    settings.hostUri = text(HOST_URI);
    settings.basicAuthUser = text(BASIC_AUTH_USER);
    settings.basicAuthPassword = text(BASIC_AUTH_PASSWORD);
    settings.apiWait = std::min(strtolDecimalOr(text(API_WAIT), settings.apiWait), MAX_API_WAIT);
    settings.apiLoopNum = strtolDecimalOr(text(API_LOOP_NUM), settings.apiLoopNum);
    // The default of 60 is still in settings here, so an API_TIMEOUT of -5 logs "-5 is no
    // time-out; 60 is used" and apiTimeout stays 60.
    const int32_t timeout = strtolDecimalOr(text(API_TIMEOUT), settings.apiTimeout);
    if (timeout > 0) {
        settings.apiTimeout = timeout;
    } else {
        Logger::warn(formatLine(TIMEOUT_REPLACED, timeout, settings.apiTimeout));
    }
    settings.proxyUri = text(HV_PROXY_URI);
    settings.proxyUser = text(HV_PROXY_USER);
    settings.proxyPassword = text(HV_PROXY_PASSWORD);
    settings.proxyHost = text(HV_PROXY_HOST);
    settings.proxyPort =
        readIniInt(iniPath, Qmsy::SECTION_SETTINGS, HV_PROXY_PORT, settings.proxyPort);
    return settings;
}

Poco::URI ConnectionSettings::parsedHostUri() const {
    return parseSettingUri(ConnectionKeys::HOST_URI,
                           hostUri.empty() ? std::string(DEFAULT_HOST_URI) : hostUri);
}

}  // namespace Qmsy::Outbound
