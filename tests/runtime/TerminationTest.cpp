#include "runtime/Termination.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "tests/support/Seams.h"

namespace Termination = Qmsy::Termination;

namespace {

using Clock = std::chrono::steady_clock;

class TerminationTest : public ::testing::Test {
  protected:
    QmsyTest::ScopedTermination termination_;
};

long millisSince(Clock::time_point start) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

TEST_F(TerminationTest, WaitsTheWholeTimeUnlessTheEndIsRequested) {
    for (const bool installed : {false, true}) {
        if (installed) {
            ASSERT_TRUE(Termination::install());
            ASSERT_TRUE(Termination::install()) << "a second call changes nothing";
        }
        const Clock::time_point start = Clock::now();
        EXPECT_TRUE(Termination::waitFor(120)) << installed;
        EXPECT_GE(millisSince(start), 120) << installed;
        EXPECT_TRUE(Termination::waitFor(0));
        EXPECT_FALSE(Termination::requested());
    }
    Termination::requestForTesting();
    const Clock::time_point start = Clock::now();
    EXPECT_FALSE(Termination::waitFor(60000));
    EXPECT_FALSE(Termination::waitFor(0));
    EXPECT_LT(millisSince(start), 1000);
}

// The signal itself, sent to the process while a long wait is under way: the wait ends at
// once, the process goes on, and a write into a pipe nobody reads fails instead of ending it.
TEST_F(TerminationTest, SigtermEndsAWaitUnderWayAndLeavesTheProcessRunning) {
    ASSERT_TRUE(Termination::install());
    std::thread sender([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ::kill(::getpid(), SIGTERM);
    });
    const Clock::time_point start = Clock::now();
    EXPECT_FALSE(Termination::waitFor(30000));
    sender.join();
    EXPECT_LT(millisSince(start), 5000);
    EXPECT_TRUE(Termination::requested());

    int fds[2];
    ASSERT_EQ(0, ::pipe(fds));
    ::close(fds[0]);
    EXPECT_EQ(-1, ::write(fds[1], "x", 1));
    EXPECT_EQ(EPIPE, errno);
    ::close(fds[1]);
}

}  // namespace
