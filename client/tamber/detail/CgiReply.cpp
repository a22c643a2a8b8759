#include "client/tamber/detail/CgiReply.h"

#include <picojson.h>

#include <boost/regex.hpp>
#include <exception>
#include <utility>
#include <vector>

namespace Qmsy::API::detail {

namespace {

const char* const MASK = "********";

// Replaces the value of every member "rssid" and "STOKEN" of `value`, at any depth and of any
// type, by the mask.
void maskSessionMembers(picojson::value& value) {
    if (value.is<picojson::object>()) {
        for (auto& [name, member] : value.get<picojson::object>()) {
            if (name == "rssid" || name == "STOKEN") {
                member = picojson::value(std::string(MASK));
            } else {
                maskSessionMembers(member);
            }
        }
    } else if (value.is<picojson::array>()) {
        for (picojson::value& element : value.get<picojson::array>()) {
            maskSessionMembers(element);
        }
    }
}

// The header lines for the log, with the values of Set-Cookie lines and session cookies
// replaced by the mask.
std::string maskedHeaders(const std::string& headers) {
    static const boost::regex SET_COOKIE("(^Set-Cookie:[ \\t]*)[^\\r\\n]*",
                                         boost::regex::perl | boost::regex::icase);
    static const boost::regex SESSION_COOKIE("(hvqSid=)[^;\\s]*");
    const std::string text = boost::regex_replace(headers, SET_COOKIE, std::string("$1") + MASK);
    return boost::regex_replace(text, SESSION_COOKIE, std::string("$1") + MASK);
}

// Splits CGI output at its first empty line; false when there is none after a line break.
bool splitOutput(const std::string& output, std::string& headers, std::string& body) {
    for (std::string::size_type lineEnd = output.find('\n'); lineEnd != std::string::npos;
         lineEnd = output.find('\n', lineEnd + 1)) {
        const std::string::size_type next = lineEnd + 1;
        std::string::size_type bodyStart = std::string::npos;
        if (output.compare(next, 1, "\n") == 0) {
            bodyStart = next + 1;
        } else if (output.compare(next, 2, "\r\n") == 0) {
            bodyStart = next + 2;
        }
        if (bodyStart != std::string::npos) {
            headers = output.substr(0, next);
            body = output.substr(bodyStart);
            return true;
        }
    }
    return false;
}

// The groups of the one header line in which `pattern` is found; false when no line or more
// than one holds it. Lines end in LF; the pattern asks for CR LF itself.
bool findHeader(const std::string& headers, const boost::regex& pattern,
                std::vector<std::string>& groups) {
    int matches = 0;
    std::string::size_type start = 0;
    while (start < headers.size()) {
        std::string::size_type end = headers.find('\n', start);
        end = end == std::string::npos ? headers.size() : end + 1;
        const std::string line = headers.substr(start, end - start);
        boost::smatch match;
        if (boost::regex_search(line, match, pattern)) {
            ++matches;
            groups.clear();
            for (size_t i = 1; i < match.size(); ++i) {
                groups.push_back(match[i].str());
            }
        }
        start = end;
    }
    return matches == 1;
}

}  // namespace

bool readCgiReply(const std::string& output, CgiReply& reply) {
    std::string headers;
    std::string body;
    if (!splitOutput(output, headers, body)) {
        return false;
    }
    static const boost::regex STATUS("Status: ([0-9]{3}) ([^\\r\\n]*)\\r\\n");
    static const boost::regex CONTENT_TYPE("Content-Type: ([^\\r\\n]*)\\r\\n");
    std::vector<std::string> groups;
    if (findHeader(headers, STATUS, groups)) {
        reply.statusCode = groups[0];
        reply.reason = groups[1];
    } else {
        reply.statusCode = "200";
        reply.reason.clear();
    }
    reply.contentType = findHeader(headers, CONTENT_TYPE, groups) ? groups[0] : std::string();
    reply.headers = std::move(headers);
    reply.body = std::move(body);
    return true;
}

// A JSON body as read, with its session values masked, written again; any other body with the
// values that follow "rssid" or "STOKEN" masked.
std::string maskedBodyForLog(const std::string& body) {
    picojson::value root;
    std::string error;
    try {
        error = picojson::parse(root, body);
    } catch (const std::exception&) {
        error = "refused";
    }
    if (error.empty()) {
        maskSessionMembers(root);
        return root.serialize();
    }
    static const boost::regex SESSION_MEMBER(
        "(\"(?:rssid|STOKEN)\"[ \\t\\r\\n]*:[ \\t\\r\\n]*)(?:\"(?:[^\"\\\\]|\\\\.)*\"|[^,}\\] "
        "\\t\\r\\n]+)");
    return boost::regex_replace(body, SESSION_MEMBER, std::string("$1\"") + MASK + "\"");
}

std::string maskedForLog(const CgiReply& reply) {
    return maskedHeaders(reply.headers) + "\r\n" + maskedBodyForLog(reply.body);
}

}  // namespace Qmsy::API::detail
