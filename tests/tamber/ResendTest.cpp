/*
 * Checks afterSending, which maps whether the request was an entry, and how its sending ended, to
 * the next step. Both kinds agree on an answer, a dropped session and a broken sending. When the
 * outcome is unclear, an entry ends as uncertain and is never sent again, while another request
 * ends or, if unanswered, is sent again.
 */
#include "client/tamber/detail/Resend.h"

#include <gtest/gtest.h>

namespace {

using Qmsy::API::detail::AfterSending;
using Qmsy::API::detail::afterSending;
using Qmsy::API::detail::Sending;

// Every sending of an entry and of another request, and what follows it.
TEST(ResendTest, OnlyTheGroupwaresOwnAnswerSendsAnEntryAgain) {
    const struct {
        const char* label;
        Sending sending;
        AfterSending entry;
        AfterSending other;
    } cases[] = {
        {"answered", Sending::ANSWERED, AfterSending::END, AfterSending::END},
        {"session dropped", Sending::SESSION_DROPPED, AfterSending::LOG_IN_AND_SEND_AGAIN,
         AfterSending::LOG_IN_AND_SEND_AGAIN},
        {"failed", Sending::FAILED, AfterSending::END_UNCERTAIN, AfterSending::END},
        {"unreadable", Sending::UNREADABLE, AfterSending::END_UNCERTAIN, AfterSending::END},
        {"not answered", Sending::NOT_ANSWERED, AfterSending::END_UNCERTAIN,
         AfterSending::SEND_AGAIN},
        {"broken", Sending::BROKEN, AfterSending::FAIL, AfterSending::FAIL},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.entry, afterSending(true, c.sending)) << c.label << ", entry";
        EXPECT_EQ(c.other, afterSending(false, c.sending)) << c.label << ", other";
    }
}

}  // namespace
