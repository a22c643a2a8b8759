// Whether a request goes out once more after its exchange: the one rule both clients keep.
#pragma once

#include "net/Exchange.h"

namespace Qmsy::Outbound {

// What becomes of a request after an exchange that was not answered.
enum class Resend {
    // It is not sent again: the failure is the request's.
    NO,
    // It goes out once more, on a new connection: the server had closed the kept-alive
    // connection and never carried the request out.
    ONCE_MORE,
};

// The rule, from how the exchange ended and whether the request is an `entry` (it enters
// something anew each time the peer carries it out, so that a second sending the peer carries
// out enters it twice):
//
//   ended                                   entry          any other request
//   answered                                no             no
//   not sent whole on a new connection      no             no
//   closed before any byte of the reply,
//     on a connection kept alive:
//       the request not gone out whole      once more      once more
//       the request gone out whole          no             once more
//   not answered (reply begun or cut, or
//     none on a new connection)             no             no
//   failed (deadline, cap, unreadable head) no             no
//
// A client sends at most once more; what it makes of an answer (a status, a reply that says the
// session was dropped) is its own rule.
Resend resendAfter(const Exchanged& exchanged, bool entry);

}  // namespace Qmsy::Outbound
