// Whether the peer had begun its reply when an exchange failed, and what a client does then.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace Poco::Net {
class HTTPClientSession;
}  // namespace Poco::Net

namespace Qmsy::Outbound {

// Whether any byte of the reply to the request last sent on `session` has come: false only
// when none came since the reply was awaited (or the exchange began), as a session of
// openSession tells it, so that a failed exchange is known to have ended before the peer
// answered anything (a kept-alive connection the peer had closed while it was idle ends at
// once, or fails at the sending). True for a session that cannot tell (the local transport,
// a test's).
bool replyBegun(Poco::Net::HTTPClientSession& session);

// The warning line of a request sent once more (users-row id, what was sent, the failure).
inline constexpr char SENT_AGAIN[] =
    "USERSID[%d] %s failed on a kept-alive connection before any reply came (%s): it is sent "
    "once more on a new connection";
// The error line of a request that enters something, sent whole without an answer (users-row
// id, what was sent).
inline constexpr char ENTRY_NOT_ANSWERED[] =
    "USERSID[%d] %s was sent but not answered: the entry may or may not have been stored; it "
    "is not sent again";

// Calls `exchange`, which sends a request on `session` and reads its reply. When it throws
// Poco::IOException (the connection's end, a reset, a TLS failure) on a connection kept alive
// from an earlier request (connected when the call began) before any byte of the reply came
// (replyBegun), the warning SENT_AGAIN naming `sent` is logged for `usersId`, the session reset
// and `exchange` called once more, on a new connection, whose failure passes. True when it was
// called once more. Only for requests that come to the same when they come twice: the server
// that closed a connection while it was idle never had the request, but one that failed at once
// may have carried it out.
bool sendOnceMoreOnAClosedConnection(Poco::Net::HTTPClientSession& session, int32_t usersId,
                                     const std::string& sent,
                                     const std::function<void()>& exchange);

}  // namespace Qmsy::Outbound
