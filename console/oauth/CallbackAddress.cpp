#include "console/oauth/CallbackAddress.h"

#include <cstdlib>

#include "console/FormText.h"
#include "runtime/Logger.h"
#include "store/SettingsAccessor.h"

namespace Qmsy::OAuth {

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

bool isHostCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '[' || c == ']' || c == ':';
}

}  // namespace

std::string CallbackAddress::build(const std::string& scheme, const std::string& query) {
    const std::string configured = SettingsAccessor().get(SECTION_SETTINGS, HOST_KEY);
    const std::string host = configured.empty() ? environment("HTTP_HOST") : configured;
    if (!isHost(host)) {
        Logger::error(std::string("callback url cannot be made: ") +
                      (configured.empty() ? "HTTP_HOST" : HOST_KEY) +
                      " is missing or not a host with an optional port: " + Logger::shorten(host));
        return std::string();
    }
    const std::string script = environment("SCRIPT_NAME");
    if (!isScriptName(script)) {
        Logger::error("callback url cannot be made: SCRIPT_NAME is missing or not a path: " +
                      Logger::shorten(script));
        return std::string();
    }
    return scheme + "://" + host + script + "?" + query;
}

bool CallbackAddress::isHost(const std::string& host) {
    if (host.empty()) {
        return false;
    }
    for (const char c : host) {
        if (!isHostCharacter(c)) {
            return false;
        }
    }
    return true;
}

bool CallbackAddress::isScriptName(const std::string& scriptName) {
    return !scriptName.empty() && scriptName[0] == '/' && !CGI::hasControlByte(scriptName);
}

}  // namespace Qmsy::OAuth
