#include "client/tamber/HvTLocalSession.h"

#include <Poco/Exception.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/NameValueCollection.h>
#include <Poco/Net/NetException.h>

#include <boost/regex.hpp>
#include <map>

#include "client/tamber/detail/CgiProcess.h"
#include "client/tamber/detail/CgiReply.h"
#include "net/CutReplyException.h"
#include "runtime/Exception.h"
#include "runtime/Logger.h"
#include "runtime/Ms932.h"
#include "store/ServiceManager.h"

namespace Qmsy::API {

namespace {

// The request's URI names no program.
const std::string NO_CGI_NAME = toMs932("アクセス先のCGI名を正常に取得できませんでした。");
// The program's output is no whole CGI output.
const std::string NO_RESPONSE =
    toMs932("Halvern's Tamber からレスポンスを正常に取得できませんでした。");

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
    detail::CgiReply reply;
    const bool replied = detail::readCgiReply(result.output, reply);
    if (Logger::isEnabled(Logger::DEBUG)) {
        Logger::debug("response message: " +
                      Logger::shorten(replied ? detail::maskedForLog(reply)
                                              : detail::maskedBodyForLog(result.output)));
    }
    if (!result.errors.empty()) {
        Logger::warn("error message: " + Logger::shorten(result.errors));
    }
    if (!replied) {
        Logger::error(NO_RESPONSE);
        // No whole answer, as over HTTP a connection closed without one or cut inside the head.
        if (result.output.empty()) {
            throw Poco::Net::NoMessageException(NO_RESPONSE);
        }
        throw Outbound::CutReplyException(NO_RESPONSE);
    }
    statusCode_ = reply.statusCode;
    reason_ = reply.reason;
    contentType_ = reply.contentType;
    body_ = reply.body;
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

}  // namespace Qmsy::API
