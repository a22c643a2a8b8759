/*
 * Tests UserDAO against user 6's user file, which SetUp resolves and opens so the file and table
 * exist before each test. Rows go in through saveCommitted, which inserts a row whose id is 0 and
 * updates one with a nonzero id. count reads through a fresh connection, so it sees only committed
 * rows. The cases cover exact round trips, findCurrent's choice among rows, a version_no that
 * writes never change, and the refused calls with their MS932 messages and throw locations.
 */
#include "store/jrv/src/UserDAO.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "runtime/Ms932.h"
#include "store/PathResolver.h"
#include "store/SqliteException.h"
#include "store/WriteTransaction.h"
#include "tests/store/Refusals.h"
#include "tests/store/StoreFixture.h"

namespace {

using Qmsy::DB::SelectException;
using Qmsy::DB::UpdateException;
using Qmsy::DB::User;
using Qmsy::DB::UserDAO;
using QmsyTest::OtherConnection;
using QmsyTest::refused;
using QmsyTest::refusedAt;

class UserDAOTest : public QmsyTest::StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        path_ = PathResolver::getPartPath(PathType::USER_DB, "6");
        dao_.open(path_);
    }

    // Takes the row by const reference, so the caller's copy keeps id 0 after an insert.
    void save(const User& row) { QmsyTest::saveCommitted(dao_, row); }
    // Status 10 is STATUS_CURRENT and AUTH_TYPE_BASIC reads back as 1. version_no 7 is set only to
    // show that writes ignore it.
    static User account(int32_t status, const std::string& url) {
        User row;
        row.setStatus(status);
        row.setUsersId(6);
        row.setCalendarUrl(url);
        row.setCalendarAuthType(User::AUTH_TYPE_BASIC);
        row.setCalendarId("caluser");
        // The password mixes a byte above 0x7f, both quote characters and a backslash, so any
        // quoting or re-encoding would show up as a changed value.
        row.setCalendarPassword("p\xe4ss \"'\\word");
        row.setVersionNo(7);
        return row;
    }
    int count() { return OtherConnection(path_).integer("SELECT count(*) FROM user"); }

    std::string path_;
    UserDAO dao_;
};

// The row gets id 1 but stays at 0 in the caller's object. version_no is stored as NULL despite
// the 7 set, and reads back as 0.
TEST_F(UserDAOTest, RowRoundTripsWithThePasswordUnchanged) {
    const User row = account(User::STATUS_CURRENT, "https://caldav.example.com/cal/");
    save(row);
    EXPECT_EQ(0, row.getId());

    for (const auto& found : {dao_.findById(1), dao_.findCurrent()}) {
        EXPECT_EQ(1, found->getId());
        EXPECT_EQ(10, found->getStatus());
        EXPECT_EQ(6, found->getUsersId());
        EXPECT_EQ("https://caldav.example.com/cal/", found->getCalendarUrl());
        EXPECT_EQ(1, found->getCalendarAuthType());
        EXPECT_EQ("caluser", found->getCalendarId());
        EXPECT_EQ(row.getCalendarPassword(), found->getCalendarPassword());
        EXPECT_EQ(0, found->getVersionNo());
    }
    OtherConnection other(path_);
    EXPECT_EQ(1, other.integer("SELECT version_no IS NULL FROM user"));
}

// A row whose auth type was never set stores 0, not the schema default of 1. Saving the same id-0
// object twice inserts twice, giving ids 1 and 2.
TEST_F(UserDAOTest, NewRowKeepsItsOwnAuthTypeAndInsertsAgainOnASecondSave) {
    User row;
    row.setStatus(User::STATUS_CURRENT);
    row.setUsersId(6);
    save(row);
    save(row);
    EXPECT_EQ(2, count());
    EXPECT_EQ(0, dao_.findById(2)->getCalendarAuthType());
}

// Neither id 5 nor a row of status 10 exists. Both finders still return a non-null row with every
// field zero or empty.
TEST_F(UserDAOTest, MissingRowsComeBackEmpty) {
    save(account(0, "x"));
    for (const auto& found : {dao_.findById(5), dao_.findCurrent()}) {
        ASSERT_NE(nullptr, found);
        EXPECT_EQ(0, found->getId());
        EXPECT_EQ(0, found->getStatus());
        EXPECT_EQ(0, found->getUsersId());
        EXPECT_EQ(0, found->getCalendarAuthType());
        EXPECT_EQ(0, found->getVersionNo());
        EXPECT_EQ("", found->getCalendarUrl() + found->getCalendarId());
    }
}

// The rows get ids 1 to 3. findCurrent returns id 2, the earlier of the two rows with status 10.
TEST_F(UserDAOTest, FindCurrentTakesTheFirstRowOfStatusTen) {
    save(account(0, "zero"));
    save(account(10, "first"));
    save(account(10, "second"));
    EXPECT_EQ("first", dao_.findCurrent()->getCalendarUrl());
}

// version_no is set to 4 from outside. The update keeps it despite the 99 on the row, and it still
// writes the new URL, auth type 5 and an empty password.
TEST_F(UserDAOTest, UpdateWritesTheRowAndKeepsTheVersion) {
    save(account(10, "old"));
    OtherConnection(path_).exec("UPDATE user SET version_no=4");
    User row = *dao_.findCurrent();
    row.setCalendarUrl("new");
    row.setCalendarAuthType(User::AUTH_TYPE_GOOGLE_OAUTH);
    row.setCalendarPassword("");
    row.setVersionNo(99);
    save(row);
    const auto found = dao_.findById(1);
    EXPECT_EQ("new", found->getCalendarUrl());
    EXPECT_EQ(5, found->getCalendarAuthType());
    EXPECT_EQ("", found->getCalendarPassword());
    EXPECT_EQ(4, found->getVersionNo());
}

// An update of an id with no row is refused before writing, for an absent id 2, for -1, and for id
// 1 once it has been removed. The final count of 0 shows no fallback insert happened.
TEST_F(UserDAOTest, UpdateOfAMissingRowIsRefusedWithoutWriting) {
    save(account(10, "kept"));
    const std::string invalid = Qmsy::toMs932("引数が不正です。");
    for (int32_t id : {2, -1}) {
        User row = account(10, "changed");
        row.setId(id);
        EXPECT_TRUE(refusedAt<UpdateException>([&] { save(row); }, invalid, "jrv/src/UserDAO",
                                               "UserDAO::update"))
            << id;
    }
    dao_.remove(1);
    User deleted = account(10, "again");
    deleted.setId(1);
    EXPECT_TRUE(refused<UpdateException>([&] { dao_.update(deleted); }, invalid));
    EXPECT_EQ(0, count());
}

TEST_F(UserDAOTest, RefusalsOfFindByIdAndRemove) {
    // This DAO is constructed with user 7's path but never opened. Ids of 0 or less are refused
    // before the file is created.
    UserDAO unopened(PathResolver::getPartPath(PathType::USER_DB, "7"));
    for (int32_t id : {0, -3}) {
        EXPECT_TRUE(refused<SelectException>([&] { unopened.findById(id); }, "ID IS NULL"));
    }
    EXPECT_FALSE(std::filesystem::exists(unopened.getDbPath()));

    save(account(10, "x"));
    EXPECT_TRUE(refusedAt<UpdateException>([&] { dao_.remove(0); },
                                           "Remove Invalid argment [id is null]", "jrv/src/UserDAO",
                                           "UserDAO::remove"));
    // Removing an id that has no row is not refused, and the existing row survives.
    dao_.remove(8);
    EXPECT_EQ(1, count());
}

}  // namespace
