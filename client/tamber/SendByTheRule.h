// One request sent by the rule of sending again that both clients keep, and the lines they write
// of its sendings.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "net/Exchange.h"

namespace Qmsy::API {

// How many times a request went out.
enum class Sendings { ONCE, TWICE };

// What the sendings of one request came to: the last exchange, and how many went out.
struct Sent {
    Outbound::Exchanged exchanged;
    Sendings sendings = Sendings::ONCE;
};

// Carries out `exchangeOnce` (one Outbound::exchange of the request) and, when the rule of
// sending again says so (Outbound::resendAfter, with `entry`: the request enters something anew
// each time the peer carries it out) and `most` allows a second sending, writes the warning line
// that `sent` (the command or action the request carries) of the users row `usersId` goes out
// once more on a new connection, with the first exchange's failure, and carries it out once more.
// Throws what `exchangeOnce` throws.
Sent sendByTheRule(int32_t usersId, const std::string& sent, bool entry, Sendings most,
                   const std::function<Outbound::Exchanged()>& exchangeOnce);

// Logs the error that the entry `sent` of the users row `usersId` went out whole without the
// peer's own answer: it may or may not have been stored, and it is not sent again.
void logEntryNotAnswered(int32_t usersId, const std::string& sent);

}  // namespace Qmsy::API
