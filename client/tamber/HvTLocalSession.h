// The transport that answers a request by running the groupware's CGI program locally.
#pragma once

#include <Poco/Net/HTTPClientSession.h>

#include <memory>
#include <sstream>
#include <string>

namespace Qmsy::API {

// Stands in for the HTTP session when the groupware lives on this machine: each request runs
// the CGI program named by the last element of its URI's path from the install root, as a
// web server would (POST body on standard input; REQUEST_METHOD, CONTENT_LENGTH, HTTP_COOKIE
// and QUERY_STRING, the URI's query or empty, in the environment), and the CGI output becomes
// the response's status, reason, content type and body. The session's time-out (setTimeout)
// bounds each run (0 or less: no limit).
// Never opens a connection; only sendRequest and receiveResponse are used.
class HvTLocalSession : public Poco::Net::HTTPClientSession {
  public:
    HvTLocalSession();
    ~HvTLocalSession() override;

    // Keeps the request's method, URI and cookies ("name=value; " each) and returns a new,
    // empty stream, owned by the session until the reply is received, for the whole body.
    std::ostream& sendRequest(Poco::Net::HTTPRequest& request) override;

    // Runs the program with the body written since sendRequest and sets the response's
    // status, reason and content type (an empty one removes the header). Returns a stream
    // over the body, owned by the session until the next request.
    // Throws Qmsy::QmsyException (MS932 message, code 0) for a URI path without "/". A
    // program that wrote nothing (or could not be run) gave no answer, one whose output has no
    // empty line after its header lines a cut one: each is logged and thrown, as
    // Poco::Net::NoMessageException and Outbound::CutReplyException, with the MS932 message
    // "Halvern's Tamber からレスポンスを正常に取得できませんでした。", as an HTTP session
    // reports a connection closed without an answer and a cut reply. Throws
    // Poco::TimeoutException when the program has not finished within the session's time-out;
    // Poco::NullPointerException without a sendRequest first; Poco::SyntaxException when the
    // program could not be started (the status stays empty).
    std::istream& receiveResponse(Poco::Net::HTTPResponse& response) override;

  private:
    // One exchange: fills statusCode_, reason_, contentType_ and body_.
    void execute();
    // The part of the URI path after its last "/". Throws Qmsy::QmsyException when there is
    // none.
    static std::string cgiNameOf(const std::string& uri);

    std::unique_ptr<std::ostringstream> requestStream_;
    std::unique_ptr<std::istringstream> responseStream_;
    std::string method_;
    std::string uri_;
    std::string cookies_;
    std::string statusCode_;
    std::string reason_;
    std::string contentType_;
    std::string body_;
};

}  // namespace Qmsy::API
