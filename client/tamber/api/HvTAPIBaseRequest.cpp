#include "client/tamber/api/HvTAPIBaseRequest.h"

#include <Poco/Net/NameValueCollection.h>

#include <boost/regex.hpp>

#include "client/tamber/api/HvTAPIConstants.h"
#include "runtime/Constants.h"
#include "runtime/IniReader.h"
#include "store/PathResolver.h"

namespace Qmsy::API {

namespace {

const char* const BASE_PATH_KEY = "BASE_PATH";
const char* const DEFAULT_BASE_PATH = "/cgi-bin/hvtm";
// Printable characters that are always escaped, besides the reserved ones of each use.
const std::string ILLEGAL = "%<>{}|\\\"^`";
const std::string FORM_RESERVED = "=&+";
const std::string COOKIE_RESERVED = "+/";

std::string encode(const std::string& value, const std::string& reserved) {
    static const char HEX[] = "0123456789ABCDEF";
    std::string result;
    result.reserve(value.size());
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                                byte == '_' || byte == '~';
        const bool escaped = byte <= 0x20 || byte >= 0x7F || ILLEGAL.find(c) != std::string::npos ||
                             reserved.find(c) != std::string::npos;
        if (unreserved || !escaped) {
            result += c;
        } else {
            result += '%';
            result += HEX[byte >> 4];
            result += HEX[byte & 0x0F];
        }
    }
    return result;
}

}  // namespace

std::string HvTAPIBaseRequest::userAgent() {
    std::string agent = HvTAPIConstants::USER_AGENT_FORMAT;
    const std::string::size_type at = agent.find("%s");
    if (at != std::string::npos) {
        agent.replace(at, 2, PROGRAM_VERSION);
    }
    return agent;
}

std::string HvTAPIBaseRequest::basePath(const std::string& defaultPath) {
    const std::string value = readIniValue(PathResolver::getPath(PathType::INI_FILE),
                                           Qmsy::Const::SETTINGS, BASE_PATH_KEY, std::string());
    return value.empty() ? defaultPath : value;
}

const std::string HvTAPIBaseRequest::SESSION_COOKIE = "hvqSid";

HvTAPIBaseRequest::HvTAPIBaseRequest(const std::string& cgiName)
    : Poco::Net::HTTPRequest(Poco::Net::HTTPRequest::HTTP_POST,
                             basePath(DEFAULT_BASE_PATH) + cgiName,
                             Poco::Net::HTTPMessage::HTTP_1_1) {
    set("User-Agent", userAgent());
    set("Pragma", "no-cache");
    set("Cache-Control", "no-cache");
    setKeepAlive(true);
}

HvTAPIBaseRequest::~HvTAPIBaseRequest() = default;

std::string HvTAPIBaseRequest::encodeParam(const std::string& value) {
    return encode(value, FORM_RESERVED);
}

void HvTAPIBaseRequest::setSessionCookie(const std::string& sessionId) {
    Poco::Net::NameValueCollection cookies;
    getCookies(cookies);
    cookies.set(SESSION_COOKIE, encode(sessionId, COOKIE_RESERVED));
    erase(Poco::Net::HTTPRequest::COOKIE);
    setCookies(cookies);
}

std::string HvTAPIBaseRequest::sessionSuffix(const std::string& sessionId,
                                             const std::string& sessionToken) {
    return "&rssid=" + encodeParam(sessionId) + "&" + encodeParam(sessionToken) + "=1";
}

std::string HvTAPIBaseRequest::refreshSession(const std::string& sessionId,
                                              const std::string& sessionToken,
                                              const std::string& body) {
    static const boost::regex SUFFIX("&rssid=.*?&.*?=1");
    setSessionCookie(sessionId);
    if (!boost::regex_search(body, SUFFIX)) {
        return body;
    }
    const std::string replaced =
        boost::regex_replace(body, SUFFIX, sessionSuffix(sessionId, sessionToken),
                             boost::regex_constants::format_literal);
    setContentLength(static_cast<std::streamsize>(replaced.size()));
    return replaced;
}

void HvTAPIBaseRequest::appendParam(std::string& body, const std::string& name,
                                    const std::string& value) {
    body += '&';
    body += name;
    body += '=';
    body += encodeParam(value);
}

std::string HvTAPIBaseRequest::finishBody(std::string body) {
    setContentLength(static_cast<std::streamsize>(body.size()));
    return body;
}

}  // namespace Qmsy::API
