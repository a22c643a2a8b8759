/*
 * Checks that pause passes only positive millisecond counts to a sleeper captured by ScopedPauses,
 * and that without one a positive pause really sleeps.
 */
#include "net/Pause.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "tests/support/Seams.h"

namespace {

TEST(PauseTest, OnlyPausesAboveZeroReachTheSleeper) {
    QmsyTest::ScopedPauses pauses;
    for (const int32_t milliseconds : {0, -5, 1, 3000}) {
        Qmsy::Outbound::pause(milliseconds);
    }
    // Of 0, -5, 1 and 3000, the zero and negative pauses are dropped, leaving 1 and 3000 in call
    // order.
    EXPECT_EQ((std::vector<int32_t>{1, 3000}), pauses.take());
}

TEST(PauseTest, SleepsWithoutASleeper) {
    const auto start = std::chrono::steady_clock::now();
    Qmsy::Outbound::pause(30);
    Qmsy::Outbound::pause(-1000);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, std::chrono::milliseconds(30));
}

}  // namespace
