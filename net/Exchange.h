// One request and its reply with another system, in the order every client keeps, and how the
// exchange ended.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>

#include "net/ReplyReader.h"
#include "net/Transport.h"

namespace Poco::Net {
class HTTPRequest;
class HTTPResponse;
}  // namespace Poco::Net

namespace Qmsy::Outbound {

// What becomes of the body of a reply whose status is not 200.
enum class FailedReply {
    // Read whole like any other, so that the kept-alive connection starts clean for the next
    // request.
    READ,
    // Left unread: the connection is not used again.
    LEAVE,
};

// What a client adds to the exchange: its pause, its log lines at two points, what it does with
// a failed reply, the body's cap and whether the request needs a connection of its own. Empty
// functions are skipped.
struct ExchangeSteps {
    // Milliseconds paused between sending and receiving; none for 0 or less.
    int32_t wait = 0;
    // Called once the request has been written, before the pause, with whether it went out
    // whole. When it did not, the failure ends the exchange once the pause is over; when it
    // did, a failure from then on leaves open whether the peer carried the request out.
    std::function<void(bool whole)> sent;
    // Called with the reply's final head, before its body is read, and its status as the peer
    // sent it (`response` holds 500 for a status of 512 to 599: heldStatus).
    std::function<void(const Poco::Net::HTTPResponse& response, int status)> received;
    FailedReply failedReply = FailedReply::READ;
    // The most bytes of the body that are read (ReplyReader).
    std::size_t maxReplyBytes = MAX_REPLY_BYTES;
    // Whether the request goes on a connection no earlier request used: one that enters
    // something, which could not tell a kept-alive connection the server had closed from a lost
    // answer.
    bool freshConnection = false;
};

// How an exchange ended, as far as sending its request again goes (Resend.h).
enum class Ending {
    // A whole reply was read (or its head, under FailedReply::LEAVE), whatever its status.
    ANSWERED,
    // On a new connection, the request did not go out whole (the connection could not be made,
    // or failed while the request was written): the peer never had it whole.
    NOT_SENT,
    // On a connection kept alive from an earlier request, it failed before any byte of the
    // reply came (the connection's end, a reset, over TLS an end with or without TLS's closing
    // alert, or a first head 408, with which a server closes a connection it kept too long),
    // whether or not the request went out whole: the server had closed the connection, or
    // closed it as the request came.
    CLOSED_BEFORE_REPLY,
    // The request went out whole and no whole reply came (no answer at all on a new
    // connection, a reply cut off or whose framing tells no end): the peer may have carried the
    // request out.
    NOT_ANSWERED,
    // Any other failure: the deadline passed, the reply passed its cap, its head could not be
    // read, or the way failed in another manner. Nothing is gained by sending it again.
    FAILED,
};

// What an exchange came to.
struct Exchanged {
    Ending ending = Ending::ANSWERED;
    // Whether the request went out whole.
    bool whole = false;
    // The reply's status as the peer sent it; 0 when no head came.
    int status = 0;
    // The whole body (empty when it was left unread); nothing unless ANSWERED.
    std::string body;
    // What ended an exchange that was not answered: CutReplyException or another
    // Poco::Net::NoMessageException for NOT_ANSWERED and a reply cut on a reused connection,
    // Poco::TimeoutException at the deadline, Poco::DataFormatException above the cap,
    // Poco::Net::MessageException for a head that cannot be read, the network library's failure.
    std::exception_ptr failure;

    bool answered() const { return ending == Ending::ANSWERED; }
    // Throws the failure, if any.
    void rethrow() const;
    // The failure's display text (its class name, ": " and its message); empty without one.
    std::string failureText() const;
};

// Sends `request` with `body` over `transport` and reads the reply into `response`, in this
// order, all within the transport's time-out for one exchange (which does not count the pause):
// the request is sent, `steps.sent`, the pause, the reply's final head, `steps.received`, then
// the whole body (up to `steps.maxReplyBytes`), or, for a status other than 200 under
// FailedReply::LEAVE, nothing more. A reply that is none is no answer (NOT_ANSWERED or
// CLOSED_BEFORE_REPLY; ReplyReader tells which are none). The connection is dropped unless the
// reply was read whole and kept it alive. Never throws for a failure of the exchange (it is in
// the result); throws what a step throws.
Exchanged exchange(Transport& transport, Poco::Net::HTTPRequest& request, const std::string& body,
                   Poco::Net::HTTPResponse& response, const ExchangeSteps& steps);

// Adds the HTTP Basic Authorization header of `user` and `password` to `request` when `user`
// is not empty.
void setBasicAuthorization(Poco::Net::HTTPRequest& request, const std::string& user,
                           const std::string& password);

}  // namespace Qmsy::Outbound
