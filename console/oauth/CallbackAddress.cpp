#include "console/oauth/CallbackAddress.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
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

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c);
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

// Whether a browser takes `name` for an IPv4 address: its last label is decimal digits, or
// "0x" and hexadecimal digits. Such a name is an address ("127.1", "0x7f.1") or no host at all
// ("999.999.999.999"), never a name that resolves.
bool endsInNumber(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    const std::string last = dot == std::string::npos ? name : name.substr(dot + 1);
    if (!last.empty() && std::all_of(last.begin(), last.end(), isDigit)) {
        return true;
    }
    return last.size() >= 2 && last[0] == '0' && (last[1] == 'x' || last[1] == 'X') &&
           std::all_of(last.begin() + 2, last.end(),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

// Four decimal numbers from 0 to 255 without leading zeros, joined by dots: the one form of an
// IPv4 address that every browser writes as it is.
bool isDottedAddress(const std::string& name) {
    in_addr parsed{};
    return inet_pton(AF_INET, name.c_str(), &parsed) == 1;
}

// "[", an IPv6 address, "]".
bool isBracketedAddress(const std::string& address) {
    if (address.size() < 3 || address.front() != '[' || address.back() != ']') {
        return false;
    }
    in6_addr parsed{};
    return inet_pton(AF_INET6, address.substr(1, address.size() - 2).c_str(), &parsed) == 1;
}

// 1 to 5 digits, from 1 to 65535: the number in decimal without leading zeros; else empty.
std::string portNumber(const std::string& port) {
    if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), isDigit)) {
        return std::string();
    }
    const unsigned long number = std::stoul(port);
    return number >= 1 && number <= 65535 ? std::to_string(number) : std::string();
}

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

std::string CallbackAddress::build(const std::string& scheme, const std::string& query) {
    const std::string configured = SettingsAccessor().get(SECTION_SETTINGS, HOST_KEY);
    const std::string given = configured.empty() ? environment("HTTP_HOST") : configured;
    const std::string host = canonicalHost(given);
    if (host.empty()) {
        Logger::error(std::string("callback url cannot be made: ") +
                      (configured.empty() ? "HTTP_HOST" : HOST_KEY) +
                      " is missing or not a host with an optional port: " + Logger::shorten(given));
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

std::string CallbackAddress::canonicalHost(const std::string& host) {
    // The name ends at the bracket that closes an address, else at the first colon.
    const std::size_t nameEnd =
        !host.empty() && host.front() == '[' ? host.find(']') : host.find(':');
    const std::size_t portStart =
        nameEnd == std::string::npos || host[nameEnd] == ':' ? nameEnd : nameEnd + 1;
    std::string name = lowerCase(host.substr(0, portStart));
    std::string port;
    if (portStart != std::string::npos && portStart < host.size()) {
        const std::string number =
            host[portStart] == ':' ? portNumber(host.substr(portStart + 1)) : std::string();
        if (number.empty()) {
            return std::string();
        }
        port = ":" + number;
    }
    if (!name.empty() && name.front() == '[') {
        return isBracketedAddress(name) ? name + port : std::string();
    }
    if (name.size() > 1 && name.back() == '.') {
        name.pop_back();
    }
    if (name.empty() || name.size() > MAX_HOST_LENGTH || !isHostName(name) ||
        (endsInNumber(name) && !isDottedAddress(name))) {
        return std::string();
    }
    return name + port;
}

bool CallbackAddress::isScriptName(const std::string& scriptName) {
    return !scriptName.empty() && scriptName[0] == '/' && !CGI::hasControlByte(scriptName);
}

}  // namespace Qmsy::OAuth
