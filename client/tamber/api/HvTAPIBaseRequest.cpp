/*
 * Gives every groupware request its shared framing. The constructor builds the POST request line
 * under the configured base path and sets the fixed headers. The helpers percent-encode form
 * values and the session cookie, each with its own set of kept characters. Body builders call
 * appendParam for each field and then finishBody, which sets Content-Length. refreshSession
 * rewrites a built body and the cookie for a new session, so the same request object can go out
 * again.
 */
#include "client/tamber/api/HvTAPIBaseRequest.h"

#include <Poco/Net/NameValueCollection.h>

#include <boost/regex.hpp>

#include "client/tamber/api/HvTAPIConstants.h"
#include "runtime/Constants.h"
#include "runtime/IniReader.h"
#include "runtime/PercentEncoding.h"
#include "store/PathResolver.h"

namespace Qmsy::API {

namespace {

const char* const BASE_PATH_KEY = "BASE_PATH";
const char* const DEFAULT_BASE_PATH = "/cgi-bin/hvtm";
// Printable characters that are always escaped, besides the reserved ones of each use.
const std::string ILLEGAL = "%<>{}|\\\"^`";
// The printable characters written as they are: all but ILLEGAL and `reserved`.
std::string keptOf(const std::string& reserved) {
    std::string kept;
    // Walks printable ASCII from 0x21 to 0x7E. Space and control bytes are never in the kept set,
    // so they are always escaped.
    for (char c = 0x21; c < 0x7F; ++c) {
        if (ILLEGAL.find(c) == std::string::npos && reserved.find(c) == std::string::npos) {
            kept += c;
        }
    }
    return kept;
}

// Each use escapes its reserved characters as well.
const std::string FORM_KEPT = keptOf("=&+");
const std::string COOKIE_KEPT = keptOf("+/");

}  // namespace

std::string HvTAPIBaseRequest::userAgent() {
    std::string agent = HvTAPIConstants::USER_AGENT_FORMAT;
    // Only the first "%s" is filled; a format without one is returned as it stands.
    const std::string::size_type at = agent.find("%s");
    if (at != std::string::npos) {
        agent.replace(at, 2, PROGRAM_VERSION);
    }
    return agent;
}

std::string HvTAPIBaseRequest::basePath(const std::string& defaultPath) {
    // Read from the INI file on each construction, so a changed BASE_PATH applies to the next
    // request built.
    const std::string value = readIniValue(PathResolver::getPath(PathType::INI_FILE),
                                           Qmsy::SECTION_SETTINGS, BASE_PATH_KEY, std::string());
    return value.empty() ? defaultPath : value;
}

const std::string HvTAPIBaseRequest::SESSION_COOKIE = "hvqSid";

HvTAPIBaseRequest::HvTAPIBaseRequest(const std::string& cgiName, Kind kind)
    : Poco::Net::HTTPRequest(Poco::Net::HTTPRequest::HTTP_POST,
                             basePath(DEFAULT_BASE_PATH) + cgiName,
                             Poco::Net::HTTPMessage::HTTP_1_1),
      kind_(kind) {
    set("User-Agent", userAgent());
    set("Pragma", "no-cache");
    set("Cache-Control", "no-cache");
    setKeepAlive(true);
}

HvTAPIBaseRequest::~HvTAPIBaseRequest() = default;

std::string HvTAPIBaseRequest::encodeParam(const std::string& value) {
    return percentEncoded(value, FORM_KEPT);
}

void HvTAPIBaseRequest::setSessionCookie(const std::string& sessionId) {
    Poco::Net::NameValueCollection cookies;
    // Reads the existing Cookie header into a collection and replaces or adds hvqSid. The header
    // is then erased before the collection is written back, so the old header is not left beside
    // the new one.
    getCookies(cookies);
    cookies.set(SESSION_COOKIE, percentEncoded(sessionId, COOKIE_KEPT));
    erase(Poco::Net::HTTPRequest::COOKIE);
    setCookies(cookies);
}

std::string HvTAPIBaseRequest::sessionSuffix(const std::string& sessionId,
                                             const std::string& sessionToken) {
    // Id "a b" with token "T" gives "&rssid=a%20b&T=1": the token goes out as a parameter name
    // whose value is 1.
    return "&rssid=" + encodeParam(sessionId) + "&" + encodeParam(sessionToken) + "=1";
}

std::string HvTAPIBaseRequest::refreshSession(const std::string& sessionId,
                                              const std::string& sessionToken,
                                              const std::string& body) {
    // Non-greedy matching. Encoded values hold no raw "&" or "=", so for a suffix built by
    // sessionSuffix the match ends at that suffix's own "=1".
    static const boost::regex SUFFIX("&rssid=.*?&.*?=1");
    // The cookie is updated even when the body has no suffix to replace.
    setSessionCookie(sessionId);
    if (!boost::regex_search(body, SUFFIX)) {
        return body;
    }
    const std::string replaced =
        boost::regex_replace(body, SUFFIX, sessionSuffix(sessionId, sessionToken),
                             boost::regex_constants::format_literal);
    // The new id or token may differ in length from the old one, so the length is taken from the
    // rewritten body.
    setContentLength(static_cast<std::streamsize>(replaced.size()));
    return replaced;
}

void HvTAPIBaseRequest::appendParam(std::string& body, const std::string& name,
                                    const std::string& value) {
    // Each field starts with "&", so the body must already hold its command, as "cmd=certify"
    // does.
    body += '&';
    body += name;
    body += '=';
    body += encodeParam(value);
}

std::string HvTAPIBaseRequest::finishBody(std::string body) {
    // The length counts bytes, not characters.
    setContentLength(static_cast<std::streamsize>(body.size()));
    return body;
}

}  // namespace Qmsy::API
