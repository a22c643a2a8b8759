/*
 * Maps what one sending came to, and whether the request enters something, to the call's next
 * step.
 */
#include "client/tamber/detail/Resend.h"

namespace Qmsy::API::detail {

AfterSending afterSending(bool entry, Sending sending) {
    switch (sending) {
        case Sending::ANSWERED:
            return AfterSending::END;
        case Sending::SESSION_DROPPED:
            return AfterSending::LOG_IN_AND_SEND_AGAIN;
        case Sending::FAILED:
        case Sending::UNREADABLE:
            return entry ? AfterSending::END_UNCERTAIN : AfterSending::END;
        case Sending::NOT_ANSWERED:
            // Only reads and deletions are sent again when no reply came, since these may come
            // twice.
            return entry ? AfterSending::END_UNCERTAIN : AfterSending::SEND_AGAIN;
        case Sending::BROKEN:
            return AfterSending::FAIL;
    }
    return AfterSending::END;
}

}  // namespace Qmsy::API::detail
