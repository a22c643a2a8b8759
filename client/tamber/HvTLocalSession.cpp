/*
 * Answers a request by running a local CGI program in place of a network connection. start makes
 * one ProgramExchange per request. Its send only keeps the body. receiveHead runs the program
 * through execute, then copies the parsed status, reason and content type into the response.
 * receiveBody hands back the body that receiveHead parsed, after a size check. The calls must
 * therefore come in the order send, receiveHead, receiveBody, because the program runs only once
 * receiveHead is called.
 */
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
#include "net/Pause.h"
#include "net/ReplyReader.h"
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
    // Examples: root "/opt/g" and name "x.cgi" give "/opt/g/x.cgi". Root "/opt/g/" gives the same
    // path, with no doubled slash. An empty root gives "x.cgi".
    if (name.empty()) {
        return root;
    }
    if (root.empty() || root.back() == '/') {
        return root + name;
    }
    return root + "/" + name;
}

}  // namespace

// One request run as the program, and its output.
class HvTLocalSession::ProgramExchange final : public Outbound::Transport::Exchange {
  public:
    ProgramExchange(Poco::Net::HTTPRequest& request, std::size_t maxBody,
                    const Poco::Timespan& timeout)
        : request_(request), maxBody_(maxBody), timeout_(timeout) {}

    // Nothing goes out here, so this always reports success. The kept body becomes the program's
    // standard input when receiveHead runs it.
    bool send(const std::string& body) override {
        body_ = body;
        return true;
    }
    void pause(int32_t milliseconds) override { Outbound::pause(milliseconds); }
    int receiveHead(Poco::Net::HTTPResponse& response) override;
    std::string receiveBody() override {
        Outbound::requireWithinCap(reply_.body.size(), maxBody_);
        return reply_.body;
    }
    // Each exchange starts its own process, so there is never a connection to reuse.
    bool reused() const override { return false; }
    bool replyBegun() const override { return begun_; }

  private:
    // The program's output for the request, read as a reply.
    void execute();
    // The part of the URI path after its last "/". Throws Qmsy::QmsyException when there is
    // none.
    static std::string cgiNameOf(const std::string& uri);

    Poco::Net::HTTPRequest& request_;
    std::size_t maxBody_;
    Poco::Timespan timeout_;
    std::string body_;
    detail::CgiReply reply_;
    bool begun_ = false;
};

// The status returned is the program's own number. The response gets that number passed through
// heldStatus.
int HvTLocalSession::ProgramExchange::receiveHead(Poco::Net::HTTPResponse& response) {
    execute();
    const int status = std::stoi(reply_.statusCode);
    response.setStatus(
        static_cast<Poco::Net::HTTPResponse::HTTPStatus>(Outbound::heldStatus(status)));
    response.setReason(reply_.reason);
    if (reply_.contentType.empty()) {
        response.erase(Poco::Net::HTTPMessage::CONTENT_TYPE);
    } else {
        response.setContentType(reply_.contentType);
    }
    return status;
}

void HvTLocalSession::ProgramExchange::execute() {
    const std::string uri = request_.getURI();
    Poco::Net::NameValueCollection cookies;
    request_.getCookies(cookies);
    std::string cookieText;
    // Each cookie is written as "name=value; ", trailing separator included. For example, a=1 and
    // b=2 give "a=1; b=2; ".
    for (const auto& cookie : cookies) {
        cookieText += cookie.first + "=" + cookie.second + "; ";
    }

    // Example: "/cgi/x.cgi?a=1" gives query "a=1" and name "x.cgi". Without a "?", substr(0, npos)
    // keeps the whole URI.
    const std::string::size_type queryStart = uri.find('?');
    const std::string query =
        queryStart == std::string::npos ? std::string() : uri.substr(queryStart + 1);
    const std::string name = cgiNameOf(uri.substr(0, queryStart));
    Logger::debug("cgi file name: " + name);
    const std::string path =
        programPath(Qmsy::Service::ServiceManager::getInstance().getBasePath(), name);
    Logger::debug("cgi path: " + path);

    detail::CgiOutput result;
    try {
        const std::map<std::string, std::string> environment = {
            {"REQUEST_METHOD", request_.getMethod()},
            {"CONTENT_LENGTH", std::to_string(body_.size())},
            {"HTTP_COOKIE", cookieText},
            {"QUERY_STRING", query},
        };
        result = detail::runCgi(path, environment, body_, timeout_);
    } catch (const Poco::TimeoutException& e) {
        Logger::error("error: " + e.message());
        throw;
    } catch (const Poco::SystemException& e) {
        Logger::error("error: " + e.message());
    }
    // Any output at all counts as a begun reply, even output that cannot be parsed.
    begun_ = !result.output.empty();
    const bool replied = detail::readCgiReply(result.output, reply_);
    if (Logger::isEnabled(Logger::DEBUG)) {
        Logger::debug("response message: " +
                      Logger::shorten(replied ? detail::maskedForLog(reply_)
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
}

std::string HvTLocalSession::ProgramExchange::cgiNameOf(const std::string& uri) {
    // The greedy ".*" makes group 1 everything after the last "/". A path ending in "/" gives an
    // empty name, and programPath then returns the root itself.
    static const boost::regex LAST_ELEMENT(".*/(.*)$");
    boost::smatch match;
    if (!boost::regex_search(uri, match, LAST_ELEMENT)) {
        Logger::error(NO_CGI_NAME);
        throw Qmsy::QmsyException(NO_CGI_NAME, 0);
    }
    return match[1].str();
}

HvTLocalSession::HvTLocalSession() = default;

HvTLocalSession::~HvTLocalSession() = default;

// The time-out is read once, here, for the exchange's whole life. fresh has no effect because
// nothing is ever reused.
std::unique_ptr<Outbound::Transport::Exchange> HvTLocalSession::start(
    Poco::Net::HTTPRequest& request, std::size_t maxBody, bool /*fresh*/) {
    return std::make_unique<ProgramExchange>(request, maxBody, getTimeout());
}

}  // namespace Qmsy::API
