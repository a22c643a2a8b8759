#include "net/Resend.h"

namespace Qmsy::Outbound {

Resend resendAfter(const Exchanged& exchanged, bool entry) {
    if (exchanged.ending != Ending::CLOSED_BEFORE_REPLY) {
        return Resend::NO;
    }
    // A server that closes a connection as the request comes may have carried out one that
    // reached it whole.
    return exchanged.whole && entry ? Resend::NO : Resend::ONCE_MORE;
}

}  // namespace Qmsy::Outbound
