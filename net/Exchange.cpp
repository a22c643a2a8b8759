#include "net/Exchange.h"

#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>

#include <istream>
#include <ostream>

#include "net/CutReplyException.h"
#include "net/ExchangeDeadline.h"
#include "net/detail/ReplyFraming.h"
#include "net/detail/SocketWatch.h"

namespace Qmsy::Outbound {

namespace {

// Throws CutReplyException when `body`, read to its end, is shorter than the Content-Length
// the head of `response` to `request` announced (the connection ended first). The session is
// reset first, so that its connection is not used again.
void requireWholeBody(Poco::Net::HTTPClientSession& session, const Poco::Net::HTTPRequest& request,
                      const Poco::Net::HTTPResponse& response, const std::string& body) {
    // Replies the library reads no body of.
    if (!detail::hasBody(response, request.getMethod() != Poco::Net::HTTPRequest::HTTP_HEAD)) {
        return;
    }
    if (!response.has(Poco::Net::HTTPMessage::TRANSFER_ENCODING) && response.hasContentLength() &&
        static_cast<Poco::Int64>(body.size()) < response.getContentLength64()) {
        session.reset();
        throw CutReplyException("the connection ended after " + std::to_string(body.size()) +
                                " of the " + std::to_string(response.getContentLength64()) +
                                " bytes of the reply's body");
    }
}

}  // namespace

std::string exchange(Poco::Net::HTTPClientSession& session, Poco::Net::HTTPRequest& request,
                     const std::string& body, Poco::Net::HTTPResponse& response,
                     const ExchangeSteps& steps) {
    ExchangeDeadline deadline(session);
    if (auto* watched = dynamic_cast<detail::WatchedSession*>(&session)) {
        watched->socketWatch().limitReply(steps.maxReplyBytes + MAX_FRAMING_BYTES);
    }
    std::ostream& out = session.sendRequest(request);
    out << body;
    // A failed write leaves the stream bad; the session throws its failure on receiving.
    const bool whole = static_cast<bool>(out.flush());
    if (steps.sent) {
        steps.sent(whole);
    }
    deadline.pause(steps.wait);
    std::istream& in = session.receiveResponse(response);
    if (steps.received) {
        steps.received(response);
    }
    if (steps.failedReply == FailedReply::RESET &&
        response.getStatus() != Poco::Net::HTTPResponse::HTTP_OK) {
        session.reset();
        return std::string();
    }
    std::string reply = readReply(in, session, steps.maxReplyBytes);
    requireWholeBody(session, request, response, reply);
    return reply;
}

}  // namespace Qmsy::Outbound
