#include "net/Exchange.h"

#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>

#include <istream>
#include <ostream>

#include "net/ExchangeDeadline.h"

namespace Qmsy::Outbound {

std::string exchange(Poco::Net::HTTPClientSession& session, Poco::Net::HTTPRequest& request,
                     const std::string& body, Poco::Net::HTTPResponse& response,
                     const ExchangeSteps& steps) {
    ExchangeDeadline deadline(session);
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
    return readReply(in, session, steps.maxReplyBytes);
}

}  // namespace Qmsy::Outbound
