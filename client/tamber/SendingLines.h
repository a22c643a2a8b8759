// The lines both clients write of a request sent once more and of an entry whose answer was
// lost.
#pragma once

#include <cstdint>
#include <string>

#include "net/Exchange.h"

namespace Qmsy::API {

// Logs the warning that `sent` (the command or action a request carries) of the users row
// `usersId` goes out once more on a new connection, after `exchanged` found the connection kept
// alive closed before any byte of its reply (Outbound::Resend::ONCE_MORE).
void logSentAgain(int32_t usersId, const std::string& sent, const Outbound::Exchanged& exchanged);

// Logs the error that the entry `sent` of the users row `usersId` went out whole without the
// peer's answer: it may or may not have been stored, and it is not sent again.
void logEntryNotAnswered(int32_t usersId, const std::string& sent);

}  // namespace Qmsy::API
