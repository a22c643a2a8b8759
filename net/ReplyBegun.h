// Whether the peer had begun its reply when an exchange failed.
#pragma once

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

}  // namespace Qmsy::Outbound
