/*
 * Runs one request and its reply over a Transport exchange in a fixed order: send, pause, head,
 * then body. Any Poco failure on the way becomes an Ending, stored with the exception in the
 * result, so callers can decide about resending without catching. Also adds HTTP Basic credentials
 * to a request.
 */
#include "net/Exchange.h"

#include <Poco/Exception.h>
#include <Poco/Net/HTTPBasicCredentials.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/NetException.h>

#include <memory>

namespace Qmsy::Outbound {

namespace {

// How the exchange of `round` ended by the failure being handled, after the request went out
// `whole` or not.
Ending endingOf(const Transport::Exchange& round, bool whole) {
    // Rethrows the exception being handled so that its type can be matched, which means this may
    // only be called from inside a catch block.
    try {
        throw;
    } catch (const Poco::TimeoutException&) {
        return Ending::FAILED;
    } catch (const Poco::DataFormatException&) {
        return Ending::FAILED;
    } catch (const Poco::Net::NoMessageException&) {
        // A reply that is none.
    } catch (const Poco::Exception&) {
        if (whole) {
            return Ending::FAILED;
        }
    }
    // Falls through for a reply that is none, or for a network failure before the request went out
    // whole. On a reused connection with no reply byte yet this counts as a server close: a reset
    // while writing gives CLOSED_BEFORE_REPLY there, but NOT_SENT on a new connection.
    if (round.reused() && !round.replyBegun()) {
        return Ending::CLOSED_BEFORE_REPLY;
    }
    return whole ? Ending::NOT_ANSWERED : Ending::NOT_SENT;
}

}  // namespace

void Exchanged::rethrow() const {
    if (failure) {
        std::rethrow_exception(failure);
    }
}

std::string Exchanged::failureText() const {
    try {
        rethrow();
    } catch (const Poco::Exception& e) {
        return e.displayText();
    }
    return std::string();
}

Exchanged exchange(Transport& transport, Poco::Net::HTTPRequest& request, const std::string& body,
                   Poco::Net::HTTPResponse& response, const ExchangeSteps& steps) {
    Exchanged result;
    const std::unique_ptr<Transport::Exchange> round =
        transport.start(request, steps.maxReplyBytes, steps.freshConnection);
    // Must run inside a catch block, because endingOf and std::current_exception both read the
    // exception being handled.
    const auto failed = [&]() {
        result.ending = endingOf(*round, result.whole);
        result.failure = std::current_exception();
        result.body.clear();
        return result;
    };
    try {
        result.whole = round->send(body);
    } catch (const Poco::Exception&) {
        return failed();
    }
    if (steps.sent) {
        steps.sent(result.whole);
    }
    round->pause(steps.wait);
    try {
        result.status = round->receiveHead(response);
    } catch (const Poco::Exception&) {
        return failed();
    }
    if (steps.received) {
        steps.received(response, result.status);
    }
    // Under LEAVE, a non-200 head ends the exchange here as answered, with the body unread.
    if (steps.failedReply == FailedReply::LEAVE &&
        response.getStatus() != Poco::Net::HTTPResponse::HTTP_OK) {
        return result;
    }
    try {
        result.body = round->receiveBody();
    } catch (const Poco::Exception&) {
        return failed();
    }
    return result;
}

void setBasicAuthorization(Poco::Net::HTTPRequest& request, const std::string& user,
                           const std::string& password) {
    if (!user.empty()) {
        Poco::Net::HTTPBasicCredentials(user, password).authenticate(request);
    }
}

}  // namespace Qmsy::Outbound
