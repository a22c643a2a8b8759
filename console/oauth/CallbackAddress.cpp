#include "console/oauth/CallbackAddress.h"

#include <cctype>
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

bool isLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Labels of letters, digits and inner hyphens, 1 to 63 bytes each, joined by single dots (a
// dotted IPv4 address is one as well).
bool isHostName(const std::string& name) {
    std::size_t begin = 0;
    while (true) {
        const std::size_t dot = name.find('.', begin);
        const std::size_t end = dot == std::string::npos ? name.size() : dot;
        const std::size_t length = end - begin;
        if (length == 0 || length > 63 || name[begin] == '-' || name[end - 1] == '-') {
            return false;
        }
        for (std::size_t i = begin; i < end; ++i) {
            if (!isLetterOrDigit(name[i]) && name[i] != '-') {
                return false;
            }
        }
        if (dot == std::string::npos) {
            return true;
        }
        begin = dot + 1;
    }
}

// "[", hexadecimal digits, colons and dots (an IPv6 address), "]".
bool isBracketedAddress(const std::string& address) {
    if (address.size() < 4 || address.front() != '[' || address.back() != ']') {
        return false;
    }
    for (std::size_t i = 1; i + 1 < address.size(); ++i) {
        const char c = address[i];
        if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') {
            return false;
        }
    }
    return true;
}

// 1 to 5 digits, at most 65535.
bool isPort(const std::string& port) {
    if (port.empty() || port.size() > 5) {
        return false;
    }
    for (const char c : port) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return std::stoul(port) <= 65535;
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
    const std::size_t close = host.rfind(']');
    const std::size_t colon = host.find(':', close == std::string::npos ? 0 : close);
    const std::string name = host.substr(0, colon);
    if (colon != std::string::npos && !isPort(host.substr(colon + 1))) {
        return false;
    }
    if (name.empty() || name.size() > MAX_HOST_LENGTH) {
        return false;
    }
    return name.front() == '[' ? isBracketedAddress(name) : isHostName(name);
}

bool CallbackAddress::isScriptName(const std::string& scriptName) {
    return !scriptName.empty() && scriptName[0] == '/' && !CGI::hasControlByte(scriptName);
}

}  // namespace Qmsy::OAuth
