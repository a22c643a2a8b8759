/*
 * Parses one CGI request from the environment and a body stream into three name-value tables: the
 * query of a GET, the form of a POST and the cookies. parse reads the method and the TLS flag
 * first, because the method decides which of the query or the body is read at all; cookies are
 * then read for every method. All three tables go through storePairs, which shares one counter of
 * ignored pieces across them, so the log limit holds for the whole request and not per table.
 * Lookups return copies, with the empty text for an absent name.
 */
#include "console/CgiRequest.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <vector>

#include "console/FormText.h"
#include "runtime/Logger.h"
#include "runtime/Secrets.h"

namespace Qmsy::CGI {

namespace {

// The space class of the C locale.
bool isCSpace(char c) {
    // Compares the six characters directly, so the result never depends on the current locale.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The pieces of `text` between the separators, empty pieces included.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        // A separator at the end yields an empty last piece: "a=1&" gives "a=1" and "".
        const std::size_t end = text.find(separator, start);
        if (end == std::string::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

std::string lookup(const CgiRequest::Params& table, const std::string& name) {
    const auto found = table.find(name);
    return found == table.end() ? std::string() : found->second;
}

}  // namespace

// Stores every "name=value" piece of `text` into `table`, the last occurrence of a name
// winning; pieces without "=" are skipped, text after a second "=" dropped.
void CgiRequest::storePairs(const std::string& text, char separator, bool trimming, Params& table,
                            std::set<std::string>* repeated) {
    for (const std::string& piece : split(text, separator)) {
        const std::vector<std::string> parts = split(piece, '=');
        // An empty piece, as from "a=1&&b=2" or an empty body, has one part and is counted and
        // logged as ignored like "flag".
        if (parts.size() < 2) {
            // The counter rises for every ignored piece in the query, body and cookies alike; only
            // logging stops after the limit.
            if (++ignoredPieces_ <= MAX_LOGGED_IGNORED_PIECES) {
                Logger::debug("ignore param: " + Logger::shorten(piece));
            }
            continue;
        }
        std::string key = CgiRequest::urlDecode(parts[0]);
        std::string value = CgiRequest::urlDecode(parts[1]);
        if (trimming) {
            // Trimming runs after decoding, so blanks that came from "%20" or "+" are trimmed as
            // well.
            key = trimmed(key);
            value = trimmed(value);
        }
        // The check must come before the assignment below, since table[key] would otherwise always
        // find the name.
        if (repeated != nullptr && table.count(key) != 0) {
            repeated->insert(key);
        }
        table[key] = value;
    }
}

void CgiRequest::parse() {
    parse(std::cin);
}

void CgiRequest::parse(std::istream& body) {
    method_ = getEnv("REQUEST_METHOD");
    const std::string https = getEnv("HTTPS");
    // Any non-empty HTTPS value other than exactly "off" or "OFF" counts as TLS, as does a
    // REQUEST_SCHEME of exactly "https".
    https_ =
        (!https.empty() && https != "off" && https != "OFF") || getEnv("REQUEST_SCHEME") == "https";
    if (isGet()) {
        parseQuery(getEnv("QUERY_STRING"));
    } else if (isPost()) {
        parseBody(body);
    }
    parseCookies(getEnv("HTTP_COOKIE"));
    // With five ignored pieces there are three single lines and then "5 pieces in all".
    if (ignoredPieces_ > MAX_LOGGED_IGNORED_PIECES) {
        Logger::debug("ignore param: " + std::to_string(ignoredPieces_) + " pieces in all");
    }
}

void CgiRequest::parseQuery(const std::string& query) {
    Logger::trace("request get params");
    storePairs(query, '&', false, getParams_);
}

void CgiRequest::parseBody(std::istream& body) {
    const int32_t length = parseContentLength(getEnv("CONTENT_LENGTH"));
    Logger::debug("content length : " + std::to_string(length));
    std::string text;
    // Too large a body is not read at all, so the form stays empty; a zero or negative length also
    // reads nothing.
    if (length > MAX_BODY_LENGTH) {
        Logger::error("request body is too large.");
        bodyTooLarge_ = true;
    } else if (length > 0) {
        text.resize(static_cast<std::size_t>(length));
        body.read(&text[0], length);
        // Shrinks to the bytes actually read when the stream ends before CONTENT_LENGTH is
        // reached.
        text.resize(static_cast<std::size_t>(body.gcount()));
        // Bytes from a raw NUL on are dropped; a decoded "%00" can still put a NUL into a name or
        // value.
        const std::size_t nul = text.find('\0');
        if (nul != std::string::npos) {
            text.resize(nul);
        }
    }
    Logger::trace("request post params");
    storePairs(text, '&', false, postParams_, &repeatedPostNames_);
}

void CgiRequest::parseCookies(const std::string& header) {
    Logger::trace("request cookie params");
    // Cookie headers put a blank after each ";" ("a=1; b=2"), so cookies are the one table that is
    // trimmed.
    storePairs(header, ';', true, cookies_);
}

bool CgiRequest::isRepeatedPostParam(const std::string& name) const {
    return repeatedPostNames_.count(name) != 0;
}

bool CgiRequest::isGet() const {
    return method_ == "GET";
}

bool CgiRequest::isPost() const {
    return method_ == "POST";
}

bool CgiRequest::asksForJson() const {
    static const std::string TYPE = "type";
    if (isGet()) {
        return getGetParam(TYPE) == "json";
    }
    // Any method other than GET or POST never asks for JSON.
    return isPost() && getPostParam(TYPE) == "json";
}

std::string CgiRequest::getGetParam(const std::string& name) const {
    return lookup(getParams_, name);
}

std::string CgiRequest::getPostParam(const std::string& name) const {
    return lookup(postParams_, name);
}

std::string CgiRequest::getCookie(const std::string& name) const {
    return lookup(cookies_, name);
}

bool CgiRequest::hasGetParam(const std::string& name) const {
    return getParams_.count(name) != 0;
}

bool CgiRequest::hasPostParam(const std::string& name) const {
    return postParams_.count(name) != 0;
}

bool CgiRequest::hasCookie(const std::string& name) const {
    return cookies_.count(name) != 0;
}

std::string CgiRequest::urlDecode(const std::string& text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            decoded += ' ';
        } else if (c == '%' && i + 2 < text.size()) {
            const int high = hexDigitValue(text[i + 1]);
            const int low = hexDigitValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                // "%41" gives 4 * 16 + 1 = 65.
                decoded += static_cast<char>(high * 16 + low);
                i += 2;
            }
            // Otherwise the "%" is dropped and decoding goes on after it.
        } else {
            decoded += c;
        }
    }
    return decoded;
}

std::string CgiRequest::getEnv(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    return value == nullptr ? std::string() : std::string(value);
}

int32_t CgiRequest::parseContentLength(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && isCSpace(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // The limit is 2147483648, one above the largest int32_t, so "-2147483648" and any longer
    // negative number end at the smallest int32_t.
    constexpr int64_t LIMIT = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Clamping at each step keeps a long run of digits from overflowing int64_t.
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), LIMIT);
    }
    if (negative) {
        return static_cast<int32_t>(-value);
    }
    // A positive value of 2147483648 or more ends at 2147483647.
    return static_cast<int32_t>(std::min<int64_t>(value, std::numeric_limits<int32_t>::max()));
}

}  // namespace Qmsy::CGI
