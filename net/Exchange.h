// One request and its reply with another system, in the order every client keeps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "net/ReplyReader.h"

namespace Poco::Net {
class HTTPClientSession;
class HTTPRequest;
class HTTPResponse;
}  // namespace Poco::Net

namespace Qmsy::Outbound {

// What becomes of the body of a reply whose status is not 200.
enum class FailedReply {
    // Read whole like any other, so that the kept-alive connection starts clean for the next
    // request.
    READ,
    // Left unread and the session reset: the next request starts on a new connection.
    RESET,
};

// What a client adds to the exchange: its pause, its log lines at two points, and what it does
// with a failed reply. Empty functions are skipped.
struct ExchangeSteps {
    // Milliseconds paused between sending and receiving; none for 0 or less.
    int32_t wait = 0;
    // Called once the request has been written and flushed, before the pause, with whether it
    // went out whole. When it did not, the session's failure is thrown when the reply is
    // awaited; when it did, a failure from then on leaves open whether the peer carried the
    // request out.
    std::function<void(bool whole)> sent;
    // Called with the reply's status line and header, before its body is read.
    std::function<void(const Poco::Net::HTTPResponse& response)> received;
    FailedReply failedReply = FailedReply::READ;
    // The most bytes of the body that are read (readReply).
    std::size_t maxReplyBytes = MAX_REPLY_BYTES;
};

// Sends `request` with `body` on `session` and reads the reply into `response`, in this order,
// all within one ExchangeDeadline (which does not count the pause): the request is sent and
// flushed, `steps.sent`, the pause, the reply's status line and header, `steps.received`, then
// the whole body (readReply with `steps.maxReplyBytes`), or, for a status other than 200 under
// FailedReply::RESET, a reset of the session. Returns the body, only when the reply came whole;
// empty when it was not read. A reply that is none throws CutReplyException, a
// Poco::Net::NoMessageException as a connection closed without an answer throws, the session
// reset: a head without the empty line that ends it (as a session of openSession, or the
// local transport, tells it); a connection that failed (a reset; over TLS a close without
// TLS's closing alert) before the reply's end, whatever its framing (Content-Length, chunked
// or the connection's close), even after bytes of it came; a body shorter than its
// Content-Length; a chunked body without its last chunk, or with a chunk size that is no
// hexadecimal number of 1 to 8 digits; a Content-Length that is not decimal digits (the last
// three as a session of openSession tells them). A chunked body is read through its trailer
// section, so that the kept-alive connection starts clean. Throws what the session and
// readReply throw (Poco::TimeoutException at the deadline, Poco::DataFormatException above
// the cap, the network library's exceptions), and what a step throws.
std::string exchange(Poco::Net::HTTPClientSession& session, Poco::Net::HTTPRequest& request,
                     const std::string& body, Poco::Net::HTTPResponse& response,
                     const ExchangeSteps& steps);

}  // namespace Qmsy::Outbound
