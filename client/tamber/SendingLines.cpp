#include "client/tamber/SendingLines.h"

#include "net/LogLine.h"
#include "runtime/Logger.h"

namespace Qmsy::API {

namespace {

// The users-row id, what was sent, the failure.
const char* const SENT_AGAIN =
    "USERSID[%d] %s failed on a kept-alive connection before any reply came (%s): it is sent "
    "once more on a new connection";
// The users-row id, what was sent.
const char* const ENTRY_NOT_ANSWERED =
    "USERSID[%d] %s was sent but not answered: the entry may or may not have been stored; it "
    "is not sent again";

}  // namespace

void logSentAgain(int32_t usersId, const std::string& sent, const Outbound::Exchanged& exchanged) {
    Logger::warn(
        Outbound::formatLine(SENT_AGAIN, usersId, sent, Logger::shorten(exchanged.failureText())));
}

void logEntryNotAnswered(int32_t usersId, const std::string& sent) {
    Logger::error(Outbound::formatLine(ENTRY_NOT_ANSWERED, usersId, sent));
}

}  // namespace Qmsy::API
