/*
 * Sends one request once, or twice when both the caller's limit and the shared resend rule allow
 * it. It also writes the log lines that describe those sendings.
 */
#include "client/tamber/SendByTheRule.h"

#include "net/LogLine.h"
#include "net/Resend.h"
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

Sent sendByTheRule(int32_t usersId, const std::string& sent, bool entry, Sendings most,
                   const std::function<Outbound::Exchanged()>& exchangeOnce) {
    Sent result{exchangeOnce(), Sendings::ONCE};
    // A second sending needs both most == TWICE and resendAfter answering ONCE_MORE. The second
    // exchange then replaces the first in the result, and the first one's failure appears only in
    // the warning.
    if (most == Sendings::TWICE &&
        Outbound::resendAfter(result.exchanged, entry) == Outbound::Resend::ONCE_MORE) {
        Logger::warn(Outbound::formatLine(SENT_AGAIN, usersId, sent,
                                          Logger::shorten(result.exchanged.failureText())));
        result = Sent{exchangeOnce(), Sendings::TWICE};
    }
    return result;
}

// This only logs the error. Deciding not to send again is left to the caller.
void logEntryNotAnswered(int32_t usersId, const std::string& sent) {
    Logger::error(Outbound::formatLine(ENTRY_NOT_ANSWERED, usersId, sent));
}

}  // namespace Qmsy::API
