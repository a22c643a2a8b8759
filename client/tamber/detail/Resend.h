// When a request of the groupware client is sent again: the rule its call loop asks of each
// answer, after the transport's own (net/Resend.h).
#pragma once

namespace Qmsy::API::detail {

// What one sending of a request came to.
enum class Sending {
    // The groupware's own reply: HTTP 200 with a body, whole.
    ANSWERED,
    // The groupware's sign that it has dropped the session: HTTP 403, or HTTP 200 with an
    // empty body, whole.
    SESSION_DROPPED,
    // A whole reply of another HTTP status with a body (a web server's or a gateway's error
    // page): no reply of the groupware's that could be read.
    FAILED,
    // HTTP 200 with a body that is no reply of the groupware's (not JSON, not an object, or
    // without a status: a proxy's page, a web server's text). The groupware may have carried
    // the request out behind it.
    UNREADABLE,
    // Sent whole and no whole reply came: the connection closed without one (after the
    // transport's rule, Outbound::resendAfter, had its say), the reply was cut off, or a status
    // other than 200 and 403 came with an empty body (a gateway in front of the groupware that
    // gave up waiting). The groupware may have carried the request out.
    NOT_ANSWERED,
    // The exchange failed otherwise: the deadline passed, the reply passed its cap or its head
    // could not be read, or no connection could be made.
    BROKEN,
};

// What the call does after a sending.
enum class AfterSending {
    // It ends with what the sending left in the response.
    END,
    // It logs the user in again and sends once more.
    LOG_IN_AND_SEND_AGAIN,
    // It sends once more as it is.
    SEND_AGAIN,
    // It ends without sending again an entry that the groupware may or may not have stored.
    END_UNCERTAIN,
    // The exchange's failure passes to the caller (after the line that the groupware may or may
    // not have stored an entry that went out whole).
    FAIL,
};

// The step after `sending` of a request that enters something (`entry`: a schedule or a
// memo, which a second sending the groupware carries out enters twice;
// HvTAPIBaseRequest::Kind) or of any other request (reads and deletions, which may come
// twice). Only the groupware's sign of a dropped session sends an entry again (after a new
// login; the groupware may have carried out the first, which the call warns of); an entry
// that went out whole without the groupware's answer is never sent again. Reads and deletions
// are also sent again when no answer came. The transport's own rule (Outbound::resendAfter)
// comes first, inside the sending (sendByTheRule): a request it sent once more has had both its
// sendings. The call sends at most twice, whatever this says after the second sending.
// docs/clients.md holds the same rule as a table.
AfterSending afterSending(bool entry, Sending sending);

}  // namespace Qmsy::API::detail
