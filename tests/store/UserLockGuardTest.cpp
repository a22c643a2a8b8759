/*
 * Tests UserLockGuard, which on construction tries one kind of lock on one user's lock directory
 * and reports through isAcquired whether it got it. When it goes out of scope it releases only a
 * lock it acquired itself, including during stack unwinding. The console kind's mark is an "A"
 * subdirectory, and a "B" one stands for the other program's lock. SetUp records user 1's lock
 * path so each test can look at the directory directly.
 */
#include "store/UserLockGuard.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <filesystem>
#include <stdexcept>

#include "store/UserService.h"
#include "tests/store/LockFixture.h"
#include "tests/store/StoreFixture.h"

namespace {

namespace fs = std::filesystem;
using Qmsy::Service::UserLockGuard;
using Qmsy::Service::UserService;

constexpr int32_t CONSOLE = UserService::LOCK_CONSOLE;

class UserLockGuardTest : public QmsyTest::StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        lock_ = UserService::getLockPath(1);
    }
    std::string lock_;
};

// After release the whole lock directory is gone, not just its "A" subdirectory.
TEST_F(UserLockGuardTest, AcquiredGuardHoldsTheLockForItsScope) {
    {
        UserLockGuard guard(1, CONSOLE);
        EXPECT_TRUE(guard.isAcquired());
        EXPECT_TRUE(fs::is_directory(lock_ + "/A"));
    }
    EXPECT_FALSE(fs::exists(lock_));
}

// The release runs while the exception unwinds the guard's scope.
TEST_F(UserLockGuardTest, AcquiredGuardReleasesWhenTheChangeThrows) {
    try {
        UserLockGuard guard(1, CONSOLE);
        ASSERT_TRUE(guard.isAcquired());
        throw std::runtime_error("change failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(fs::exists(lock_));
}

// A "B" directory, as the other program leaves it, makes the guard fail. Its destructor then
// leaves "B" alone and creates no "A".
TEST_F(UserLockGuardTest, RefusedGuardLeavesTheOtherProgramsLock) {
    fs::create_directories(lock_ + "/B");
    {
        UserLockGuard guard(1, CONSOLE);
        EXPECT_FALSE(guard.isAcquired());
    }
    EXPECT_TRUE(fs::is_directory(lock_ + "/B"));
    EXPECT_FALSE(fs::exists(lock_ + "/A"));
}

// A second guard for user 1 fails even within the same process, while user 2's lock is
// independent. Once the first guard is gone, user 1 can be locked again.
TEST_F(UserLockGuardTest, SecondGuardForTheSameUserIsRefused) {
    {
        UserLockGuard first(1, CONSOLE);
        ASSERT_TRUE(first.isAcquired());
        {
            UserLockGuard second(1, CONSOLE);
            EXPECT_FALSE(second.isAcquired());
            UserLockGuard otherUser(2, CONSOLE);
            EXPECT_TRUE(otherUser.isAcquired());
        }
        // The refused guard released nothing.
        EXPECT_TRUE(fs::is_directory(lock_ + "/A"));
    }
    UserLockGuard again(1, CONSOLE);
    EXPECT_TRUE(again.isAcquired());
}

TEST_F(UserLockGuardTest, FailedLockLeavesTheConstructor) {
    // The root is chosen so that the lock directory's own path fits but adding the "/A"
    // subdirectory does not. The filesystem error escapes the constructor, and the half-made lock
    // directory is removed.
    QmsyTest::setRootWithLongestLockPath(dir_.path());
    EXPECT_THROW(UserLockGuard(1, CONSOLE), boost::filesystem::filesystem_error);
    EXPECT_FALSE(fs::exists(UserService::getLockPath(1)));
}

}  // namespace
