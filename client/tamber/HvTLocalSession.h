// The transport that answers a request by running the groupware's CGI program locally.
#pragma once

#include <memory>
#include <string>

#include "net/Transport.h"

namespace Qmsy::API {

// Stands in for the connection when the groupware lives on this machine: each request runs
// the CGI program named by the last element of its URI's path from the install root, as a
// web server would (POST body on standard input; REQUEST_METHOD, CONTENT_LENGTH, HTTP_COOKIE
// and QUERY_STRING, the URI's query or empty, in the environment), and the CGI output becomes
// the response's status, reason, content type and body. The transport's time-out bounds each
// run (0 or less: no limit); nothing is ever reused.
class HvTLocalSession : public Outbound::Transport {
  public:
    HvTLocalSession();
    ~HvTLocalSession() override;

    // An exchange whose receiveHead runs the program with what send was given and sets the
    // response's status (heldStatus), reason and content type (an empty one removes the header),
    // and whose receiveBody hands back the body, Poco::DataFormatException above `maxBody`.
    // receiveHead throws Qmsy::QmsyException (MS932 message, code 0) for a URI path without "/". A
    // program that wrote nothing (or could not be started) gave no answer, one whose output has no
    // empty line after its header lines a cut one: each is logged and thrown, as
    // Poco::Net::NoMessageException and Outbound::CutReplyException, with the MS932 message
    // "Halvern's Tamber からレスポンスを正常に取得できませんでした。", as a connection reports a
    // connection closed without an answer and a cut reply. It throws Poco::TimeoutException when
    // the program has not finished within the time-out; Poco::Net::MessageException for a status
    // outside 100 to 599.
    std::unique_ptr<Exchange> start(Poco::Net::HTTPRequest& request, std::size_t maxBody,
                                    bool fresh) override;

  private:
    class ProgramExchange;
};

}  // namespace Qmsy::API
