/*
 * Tests for the helpers that run a change while holding a user's lock directory.
 * tryChangeUnderUserLock reports through its bool whether the change ran. changeUnderUserLock
 * throws a Qmsy::Exception instead when the user is busy, and it can take a message to throw in
 * place of the default. Every test works on the one Users row added in SetUp and reads the lock
 * state straight from the file system at UserService::getLockPath, where the console's own holder
 * appears as the subdirectory "A".
 */
#include "console/UserLockChange.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "console/CGI.h"
#include "runtime/Exception.h"
#include "store/UserService.h"
#include "tests/console/ConsoleFixture.h"
#include "tests/store/LockFixture.h"

namespace {

using Qmsy::CGI::changeUnderUserLock;
using Qmsy::CGI::tryChangeUnderUserLock;
using Qmsy::Service::UserService;
using QmsyTest::sjis;

class UserLockChangeTest : public QmsyTest::ConsoleTest {
  protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        // The row has HvUserId 7 and status 20; its database id is what names the lock directory.
        usersId_ = addUsersRow(7, 20);
    }
    std::string lockPath() const { return UserService::getLockPath(usersId_); }

    int32_t usersId_ = 0;
};

TEST_F(UserLockChangeTest, TheChangeRunsHoldingTheConsolesLockWhichIsReleasedAfter) {
    bool heldDuring = false;
    EXPECT_TRUE(tryChangeUnderUserLock(
        usersId_, [&] { heldDuring = std::filesystem::is_directory(lockPath() + "/A"); }));
    EXPECT_TRUE(heldDuring);
    // The whole lock directory is gone after the change, not only the console's "A" holder.
    EXPECT_FALSE(std::filesystem::exists(lockPath()));

    // The change's own exception reaches the caller unchanged, and the lock is still released on
    // that path.
    EXPECT_THROW(changeUnderUserLock(usersId_, [] { throw std::runtime_error("midway"); }),
                 std::runtime_error);
    EXPECT_FALSE(std::filesystem::exists(lockPath())) << "released when the change throws";
}

TEST_F(UserLockChangeTest, ABusyUserIsAnsweredWithoutTheChange) {
    const struct {
        const char* holder;  // subdirectory of the lock directory; "" for the directory alone
    } cases[] = {{"B"}, {"A"}, {""}};
    for (const auto& c : cases) {
        // With the empty holder the path ends in "/", so only the lock directory itself is
        // created.
        std::filesystem::create_directories(lockPath() + "/" + c.holder);
        bool ran = false;
        EXPECT_FALSE(tryChangeUnderUserLock(usersId_, [&] { ran = true; })) << c.holder;
        try {
            changeUnderUserLock(usersId_, [&] { ran = true; });
            ADD_FAILURE() << c.holder << ": a busy user was changed";
        } catch (const Qmsy::Exception& e) {
            EXPECT_EQ(sjis("ユーザがロックされているため更新できません。"), e.message());
            // A busy user is reported with code 0 and the default message.
            EXPECT_EQ(0, e.code());
        }
        try {
            changeUnderUserLock(
                usersId_, [&] { ran = true; }, sjis("他の文言"));
            ADD_FAILURE() << c.holder;
        } catch (const Qmsy::Exception& e) {
            EXPECT_EQ(sjis("他の文言"), e.message());
        }
        EXPECT_FALSE(ran) << c.holder;
        EXPECT_TRUE(std::filesystem::is_directory(lockPath() + "/" + c.holder))
            << "the holder's lock stays";
        // The lock is cleared so that the next case starts from an unlocked user.
        std::filesystem::remove_all(lockPath());
    }
}

TEST_F(UserLockChangeTest, ALockDirectoryThatCannotBeRemovedIsReportedOnStandardErrorOnly) {
    // The console's start-up registers the report through the module's logging.
    Qmsy::CGI::CGI cgi;
    {
        const std::map<std::string, std::string> get = {{"REQUEST_METHOD", "GET"}};
        QmsyTest::ScopedCgiEnv env(get);
        std::istringstream none;
        // Initializing the console sets up the logging that the removal failure is written
        // through; the GET environment only has to last for that call.
        ASSERT_TRUE(cgi.initialize(root_.file("zezoda.did"), none));
    }
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // The change succeeds but leaves an "A" that cannot be removed, so the release fails after the
    // change has run, without throwing.
    changeUnderUserLock(usersId_, [&] { QmsyTest::makeUnremovable(lockPath() + "/A"); });
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_EQ("", out);
    // Standard error carries the filesystem error text and the "<id>.lock" directory name, while
    // standard output stays empty.
    EXPECT_NE(std::string::npos, err.find("boost::filesystem::")) << err;
    EXPECT_NE(std::string::npos, err.find(std::to_string(usersId_) + ".lock")) << err;
    EXPECT_NE(std::string::npos, logText().find("UserService lock directory")) << logText();
    EXPECT_TRUE(std::filesystem::is_directory(lockPath()));
    // The unremovable directory is left by the code under test, so the test deletes it through the
    // shell itself.
    ASSERT_EQ(0, std::system(("rm -rf '" + lockPath() + "'").c_str()));
}

}  // namespace
