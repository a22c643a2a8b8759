#include "console/oauth/AuthInfoUpdater.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "runtime/Exception.h"
#include "store/Auth.h"
#include "store/PathResolver.h"
#include "store/SqliteException.h"
#include "store/User.h"
#include "store/UserService.h"
#include "store/jrv/src/AuthDAO.h"
#include "tests/console/ConsoleFixture.h"
#include "tests/console/OAuthTestSupport.h"

namespace {

using Qmsy::OAuth::AuthInfoUpdater;
using Qmsy::OAuth::OAuthToken;

OAuthToken tokenOf(const std::string& access, const std::string& expires,
                   const std::string& refresh) {
    OAuthToken token;
    token.setAccessToken(access);
    token.setExpiresIn(expires);
    token.setTokenType("Bearer");
    token.setRefreshToken(refresh);
    return token;
}

class AuthInfoUpdaterTest : public QmsyTest::ConsoleTest {
  protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        usersId_ = addUsersRow(2, 20);
    }
    int32_t usersId_ = 0;
};

TEST_F(AuthInfoUpdaterTest, ASecondHandOverUpdatesTheRowInPlace) {
    const auto user = QmsyTest::seedCalendarAccount(usersId_);
    AuthInfoUpdater(user).updateAuthInfo(tokenOf("a1", "3600", "r1"));
    const auto first = userService().findAuth(usersId_);
    ASSERT_NE(0, first->getId());
    EXPECT_EQ(usersId_, first->getUsersId());

    // The second updates the same row (a second row would leave the first one found) and
    // leaves the account row alone: its type is 5 already.
    user->setCalendarUrl("https://changed.example.test/");
    AuthInfoUpdater(user).updateAuthInfo(tokenOf("a2", "", "r2"));
    const auto second = userService().findAuth(usersId_);
    EXPECT_EQ(first->getId(), second->getId());
    EXPECT_EQ("a2", second->getAccessToken());
    EXPECT_EQ("", second->getExpiresIn());
    EXPECT_EQ("r2", second->getRefreshToken());
    EXPECT_EQ("https://dav.example.test/cal/", userService().findUser(usersId_)->getCalendarUrl());
}

// The claim runs under the user's lock, right before the writes: it is not run for a busy
// user, and its refusal writes nothing.
TEST_F(AuthInfoUpdaterTest, TheClaimIsMadeUnderTheLockAndCanRefuseTheTokens) {
    const auto user = QmsyTest::seedCalendarAccount(usersId_, 0);
    const std::string lock = Qmsy::Service::UserService::getLockPath(usersId_);
    int claims = 0;
    const auto claim = [&](bool answer) {
        AuthInfoUpdater::Claim made;
        made.take = [&, answer] {
            ++claims;
            EXPECT_TRUE(std::filesystem::is_directory(lock + "/A")) << "under the console's lock";
            return answer;
        };
        made.giveBack = [] { ADD_FAILURE() << "nothing to give back"; };
        return made;
    };
    EXPECT_FALSE(AuthInfoUpdater(user).updateAuthInfo(tokenOf("a1", "3600", "r1"), claim(false)));
    EXPECT_EQ(0, userService().findAuth(usersId_)->getId());
    EXPECT_EQ(0, userService().findUser(usersId_)->getCalendarAuthType());

    std::filesystem::create_directories(lock + "/B");
    EXPECT_THROW(AuthInfoUpdater(user).updateAuthInfo(tokenOf("a1", "3600", "r1"), claim(true)),
                 Qmsy::Exception);
    EXPECT_EQ(1, claims) << "not run for a busy user";
    std::filesystem::remove_all(lock);

    EXPECT_TRUE(AuthInfoUpdater(user).updateAuthInfo(tokenOf("a1", "3600", "r1"), claim(true)));
    EXPECT_EQ(2, claims);
    EXPECT_EQ("a1", userService().findAuth(usersId_)->getAccessToken());
    EXPECT_EQ(5, userService().findUser(usersId_)->getCalendarAuthType());
    EXPECT_FALSE(std::filesystem::exists(lock));
}

// A write that fails once the claim was taken gives the claim back, still under the lock,
// and passes the failure on.
TEST_F(AuthInfoUpdaterTest, AFailedWriteGivesTheClaimBack) {
    const auto user = QmsyTest::seedCalendarAccount(usersId_, 0);
    userService().findAuth(usersId_);
    {
        Qmsy::DB::AuthDAO dao;
        dao.open(PathResolver::getPartPath(PathType::AUTH_DB, std::to_string(usersId_)));
        dao.executeStatement(
            "CREATE TRIGGER refused BEFORE INSERT ON auth BEGIN SELECT RAISE(ABORT, 'full'); END");
    }
    const std::string lock = Qmsy::Service::UserService::getLockPath(usersId_);
    int given = 0;
    AuthInfoUpdater::Claim claim;
    claim.take = [] { return true; };
    claim.giveBack = [&] {
        ++given;
        EXPECT_TRUE(std::filesystem::is_directory(lock + "/A")) << "under the console's lock";
    };
    EXPECT_THROW(AuthInfoUpdater(user).updateAuthInfo(tokenOf("a1", "3600", "r1"), claim),
                 sqlitepp::SqliteException);
    EXPECT_EQ(1, given);
    EXPECT_FALSE(std::filesystem::exists(lock));
    EXPECT_EQ(0, userService().findAuth(usersId_)->getId());
    EXPECT_EQ(0, userService().findUser(usersId_)->getCalendarAuthType());
}

TEST_F(AuthInfoUpdaterTest, TheTypeIsWrittenWithoutTheLockOnlyWhenItDiffers) {
    const auto user = QmsyTest::seedCalendarAccount(usersId_, 0);
    AuthInfoUpdater(user).updateAuthType();
    EXPECT_EQ(5, userService().findUser(usersId_)->getCalendarAuthType());
    user->setCalendarId("changed");
    AuthInfoUpdater(user).updateAuthType();
    EXPECT_EQ("dav-user", userService().findUser(usersId_)->getCalendarId());
}

}  // namespace
