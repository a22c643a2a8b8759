#include "client/tamber/HvTLocalSession.h"

#include <Poco/Exception.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/NameValueCollection.h>

#include <picojson.h>

#include <boost/regex.hpp>
#include <exception>
#include <map>
#include <vector>

#include "client/tamber/detail/CgiProcess.h"
#include "runtime/Exception.h"
#include "runtime/Logger.h"
#include "runtime/Ms932.h"
#include "store/ServiceManager.h"

namespace Qmsy::API {

namespace {

// The request's URI names no program.
const std::string NO_CGI_NAME = toMs932("アクセス先のCGI名を正常に取得できませんでした。");
// The program's output is not CGI output.
const std::string NO_RESPONSE =
    toMs932("Halvern's Tamber からレスポンスを正常に取得できませんでした。");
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

// The body for the log: a JSON body as read, with its session values masked, written again;
// any other body with the values that follow "rssid" or "STOKEN" masked.
std::string maskedBody(const std::string& body) {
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

// The header lines for the log, with the values of Set-Cookie lines and session cookies
// replaced by the mask.
std::string maskedHeaders(const std::string& headers) {
    static const boost::regex SET_COOKIE("(^Set-Cookie:[ \\t]*)[^\\r\\n]*",
                                         boost::regex::perl | boost::regex::icase);
    static const boost::regex SESSION_COOKIE("(hvqSid=)[^;\\s]*");
    const std::string text = boost::regex_replace(headers, SET_COOKIE, std::string("$1") + MASK);
    return boost::regex_replace(text, SESSION_COOKIE, std::string("$1") + MASK);
}

// The root joined with the name by one "/"; the root itself for an empty name.
std::string programPath(const std::string& root, const std::string& name) {
    if (name.empty()) {
        return root;
    }
    if (root.empty() || root.back() == '/') {
        return root + name;
    }
    return root + "/" + name;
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

HvTLocalSession::HvTLocalSession() = default;

HvTLocalSession::~HvTLocalSession() = default;

std::ostream& HvTLocalSession::sendRequest(Poco::Net::HTTPRequest& request) {
    method_ = request.getMethod();
    uri_ = request.getURI();
    Poco::Net::NameValueCollection cookies;
    request.getCookies(cookies);
    cookies_.clear();
    for (const auto& cookie : cookies) {
        cookies_ += cookie.first + "=" + cookie.second + "; ";
    }
    responseStream_.reset();
    requestStream_ = std::make_unique<std::ostringstream>();
    return *requestStream_;
}

std::istream& HvTLocalSession::receiveResponse(Poco::Net::HTTPResponse& response) {
    execute();
    requestStream_.reset();
    response.setStatus(statusCode_);
    response.setReason(reason_);
    if (contentType_.empty()) {
        response.erase(Poco::Net::HTTPMessage::CONTENT_TYPE);
    } else {
        response.setContentType(contentType_);
    }
    responseStream_ = std::make_unique<std::istringstream>(body_);
    return *responseStream_;
}

void HvTLocalSession::execute() {
    statusCode_.clear();
    reason_.clear();
    contentType_.clear();
    body_.clear();
    if (!requestStream_) {
        throw Poco::NullPointerException("no request was sent");
    }
    const std::string body = requestStream_->str();

    const std::string::size_type queryStart = uri_.find('?');
    const std::string query =
        queryStart == std::string::npos ? std::string() : uri_.substr(queryStart + 1);
    const std::string name = cgiNameOf(uri_.substr(0, queryStart));
    Logger::debug("cgi file name: " + name);
    const std::string path =
        programPath(Qmsy::Service::ServiceManager::getInstance().getBasePath(), name);
    Logger::debug("cgi path: " + path);

    detail::CgiOutput result;
    try {
        const std::map<std::string, std::string> environment = {
            {"REQUEST_METHOD", method_},
            {"CONTENT_LENGTH", std::to_string(body.size())},
            {"HTTP_COOKIE", cookies_},
            {"QUERY_STRING", query},
        };
        result = detail::runCgi(path, environment, body, getTimeout());
    } catch (const Poco::TimeoutException& e) {
        Logger::error("error: " + e.message());
        throw;
    } catch (const Poco::SystemException& e) {
        Logger::error("error: " + e.message());
        return;
    }
    std::string headers;
    std::string replyBody;
    const bool split = splitOutput(result.output, headers, replyBody);
    if (Logger::isEnabled(Logger::DEBUG)) {
        Logger::debug("response message: " +
                      (split ? maskedHeaders(headers) + "\r\n" + maskedBody(replyBody)
                             : maskedBody(result.output)));
    }
    if (!result.errors.empty()) {
        Logger::warn("error message: " + result.errors);
    }
    if (!split) {
        Logger::error(NO_RESPONSE);
        throw Qmsy::QmsyException(NO_RESPONSE, 0);
    }
    parseStatus(headers);
    parseContentType(headers);
    body_ = replyBody;
}

std::string HvTLocalSession::cgiNameOf(const std::string& uri) {
    static const boost::regex LAST_ELEMENT(".*/(.*)$");
    boost::smatch match;
    if (!boost::regex_search(uri, match, LAST_ELEMENT)) {
        Logger::error(NO_CGI_NAME);
        throw Qmsy::QmsyException(NO_CGI_NAME, 0);
    }
    return match[1].str();
}

bool HvTLocalSession::splitOutput(const std::string& output, std::string& headers,
                                  std::string& body) {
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

void HvTLocalSession::parseStatus(const std::string& headers) {
    static const boost::regex STATUS("Status: ([0-9]{3}) ([^\\r\\n]*)\\r\\n");
    std::vector<std::string> groups;
    if (findHeader(headers, STATUS, groups)) {
        statusCode_ = groups[0];
        reason_ = groups[1];
    } else {
        statusCode_ = "200";
        reason_.clear();
    }
}

void HvTLocalSession::parseContentType(const std::string& headers) {
    static const boost::regex CONTENT_TYPE("Content-Type: ([^\\r\\n]*)\\r\\n");
    std::vector<std::string> groups;
    contentType_ = findHeader(headers, CONTENT_TYPE, groups) ? groups[0] : std::string();
}

}  // namespace Qmsy::API
