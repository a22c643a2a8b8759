/*
 * Checks the Users row class in two ways: the status predicates that a status number yields, and
 * clear(), which zeroes the stored columns while leaving the login and the display name as they
 * were.
 */
#include "store/Users.h"

#include <gtest/gtest.h>

namespace {

using Qmsy::DB::Users;

TEST(UsersTest, StatusPredicates) {
    // Each row gives a status and the five answers expected for it. The rows walk the boundaries:
    // below 10 nothing holds; 10 through 19 are enabled and stopped, with 11 also stopped
    // externally; 20 through 22 are enabled with sync on, and only 21 also reflects the password.
    const struct {
        int32_t status;
        bool enabled, stopped, syncOn, passwordReflected, stoppedExternally;
    } cases[] = {
        {-1, false, false, false, false, false}, {0, false, false, false, false, false},
        {9, false, false, false, false, false},  {10, true, true, false, false, false},
        {11, true, true, false, false, true},    {19, true, true, false, false, false},
        {20, true, false, true, false, false},   {21, true, false, true, true, false},
        {22, true, false, true, false, false},
    };
    for (const auto& c : cases) {
        // A fresh row for each case, so that no status set by an earlier case can leak into the
        // next check.
        Users row;
        row.setStatus(c.status);
        // Streaming the status into each expectation names the failing case in the message.
        EXPECT_EQ(c.enabled, row.isEnabled()) << c.status;
        EXPECT_EQ(c.stopped, row.isStopped()) << c.status;
        EXPECT_EQ(c.syncOn, row.isSyncOn()) << c.status;
        EXPECT_EQ(c.passwordReflected, row.isPasswordReflected()) << c.status;
        EXPECT_EQ(c.stoppedExternally, row.isStoppedExternally()) << c.status;
    }
}

TEST(UsersTest, ClearResetsTheColumnsAndKeepsThePagesTexts) {
    Users row;
    // A new row starts with a zero id, a zero version number and an empty register datetime, the
    // same values clear() must restore.
    EXPECT_EQ(0, row.getId());
    EXPECT_EQ(0, row.getVersionNo());
    EXPECT_EQ("", row.getRegisterDatetime());

    row.setId(4);
    row.setStatus(21);
    row.setTrigger(Users::TRIGGER_SYNC_NOW);
    row.setHvUserId(8);
    row.setUserId("login");
    row.setUserName("name");
    row.setRegisterDatetime("2014-01-05 10:20:30");
    row.setUpdateDatetime("2014-01-06 10:20:30");
    row.setVersionNo(1);
    // Every column set above is changed by clear() except the user id and the user name, which the
    // last two checks expect to survive.
    row.clear();
    EXPECT_EQ(0, row.getId());
    EXPECT_EQ(0, row.getStatus());
    EXPECT_EQ(0, row.getTrigger());
    EXPECT_EQ(0, row.getHvUserId());
    EXPECT_EQ("", row.getRegisterDatetime());
    EXPECT_EQ("", row.getUpdateDatetime());
    EXPECT_EQ(0, row.getVersionNo());
    EXPECT_EQ("login", row.getUserId());
    EXPECT_EQ("name", row.getUserName());
}

}  // namespace
