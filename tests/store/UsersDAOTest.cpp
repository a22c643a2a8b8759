/*
 * Tests the users DAO against the shared users database. It covers schema handling, what insert
 * and update write, finder behaviour on bad, missing and duplicate ids, paged listing by minimum
 * status, the order of sync requests, and removal. Each fixture helper opens the DAO on the users
 * path before acting, and writes go through a committed write transaction. setLocalTime fixes the
 * time the database stamps into the datetime columns, while a second connection seeds or inspects
 * the file directly.
 */
#include "store/jrv/src/UsersDAO.h"

#include <gtest/gtest.h>

#include <boost/exception/get_error_info.hpp>
#include <boost/throw_exception.hpp>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

#include "store/PathResolver.h"
#include "store/SqliteException.h"
#include "store/WriteTransaction.h"
#include "tests/store/StoreFixture.h"

namespace {

using Qmsy::DB::SelectException;
using Qmsy::DB::UpdateException;
using Qmsy::DB::Users;
using Qmsy::DB::UsersDAO;
using QmsyTest::OtherConnection;

class UsersDAOTest : public QmsyTest::StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        path_ = PathResolver::getPath(PathType::USERS_DB);
    }

    // Saves a row with these values inside a write transaction, as the service does.
    void save(int32_t id, int32_t status, int32_t trigger, int32_t hvUserId) {
        Users row;
        row.setId(id);
        row.setStatus(status);
        row.setTrigger(trigger);
        row.setHvUserId(hvUserId);
        save(row);
    }
    void save(const Users& row) {
        dao_.open(path_);
        QmsyTest::saveCommitted(dao_, row);
    }
    std::shared_ptr<Users> byId(int32_t id) {
        dao_.open(path_);
        return dao_.findById(id);
    }
    // Collects ids in list order, so tests can compare both membership and order.
    static std::vector<int32_t> ids(const Qmsy::DB::UsersList& rows) {
        std::vector<int32_t> result;
        for (const Users& row : rows) {
            result.push_back(row.getId());
        }
        return result;
    }

    std::string path_;
    UsersDAO dao_;
};

TEST_F(UsersDAOTest, ExistingTableIsKept) {
    {
        OtherConnection other(path_);
        other.exec(
            "CREATE TABLE users (id INTEGER PRIMARY KEY, status INTEGER, trigger INTEGER, "
            "hv_user_id INTEGER, register_datetime TEXT, update_datetime TEXT, "
            "version_no INTEGER, extra TEXT)");
        other.exec("INSERT INTO users VALUES(5, 20, 0, 9, 'r', 'u', 3, 'x')");
    }
    // Reading through the DAO must not alter a table that already exists, even one with an extra
    // column.
    const std::string before = QmsyTest::schemaOf(path_);
    EXPECT_EQ(3, byId(5)->getVersionNo());
    EXPECT_EQ(before, QmsyTest::schemaOf(path_));
}

TEST_F(UsersDAOTest, InsertTakesTheDefaultsAndTheDatabaseTime) {
    setLocalTime("2014-01-05 10:20:30");
    Users row;
    row.setStatus(Users::STATUS_STOPPED);
    row.setTrigger(Users::TRIGGER_SYNC_NOW);
    row.setHvUserId(7);
    row.setVersionNo(5);
    row.setRegisterDatetime("ignored");
    save(row);
    EXPECT_EQ(0, row.getId());

    // Insert takes status and groupware user id from the row but stores trigger 0, version 1 and
    // the database time in both datetime columns, ignoring the given trigger, version and register
    // time.
    const auto stored = byId(1);
    EXPECT_EQ(1, stored->getId());
    EXPECT_EQ(Users::STATUS_STOPPED, stored->getStatus());
    EXPECT_EQ(0, stored->getTrigger());
    EXPECT_EQ(7, stored->getHvUserId());
    EXPECT_EQ(1, stored->getVersionNo());
    EXPECT_EQ("2014-01-05 10:20:30", stored->getRegisterDatetime());
    EXPECT_EQ("2014-01-05 10:20:30", stored->getUpdateDatetime());

    // Its id is still 0, so saving the same object again inserts a second row.
    save(row);
    EXPECT_EQ(7, byId(2)->getHvUserId());
}

TEST_F(UsersDAOTest, UpdateTouchesOnlyStatusTriggerAndUpdateTime) {
    setLocalTime("2014-01-05 10:20:30");
    save(0, Users::STATUS_DISABLED, 0, 7);
    {
        // The version is raised outside the DAO to show that the update neither resets nor bumps
        // it.
        OtherConnection other(path_);
        other.exec("UPDATE users SET version_no=7");
    }
    setLocalTime("2014-02-01 08:00:00");
    Users row = *byId(1);
    row.setStatus(Users::STATUS_SYNC_ON);
    row.setTrigger(Users::TRIGGER_SYNC_NOW);
    row.setHvUserId(99);
    row.setRegisterDatetime("2000-01-01 00:00:00");
    row.setVersionNo(3);
    save(row);

    const auto stored = byId(1);
    // Only status, trigger and update time change; hv user id, register time and version keep
    // their stored values.
    EXPECT_EQ(Users::STATUS_SYNC_ON, stored->getStatus());
    EXPECT_EQ(Users::TRIGGER_SYNC_NOW, stored->getTrigger());
    EXPECT_EQ("2014-02-01 08:00:00", stored->getUpdateDatetime());
    EXPECT_EQ(7, stored->getHvUserId());
    EXPECT_EQ("2014-01-05 10:20:30", stored->getRegisterDatetime());
    EXPECT_EQ(7, stored->getVersionNo());

    // An id that matches nothing changes nothing.
    save(42, 10, 0, 1);
    OtherConnection other(path_);
    EXPECT_EQ(1, other.integer("SELECT count(*) FROM users"));
}

TEST_F(UsersDAOTest, FindersRefuseIdsOfZeroOrLessBeforeTouchingTheFile) {
    // This DAO is never opened, yet ids of zero or less throw SelectException from both finders
    // before any file is created, as the final check shows.
    UsersDAO unopened(path_);
    const std::function<void()> calls[] = {
        [&] { unopened.findById(0); },
        [&] { unopened.findById(-1); },
        [&] { unopened.findByHvUserId(0); },
        [&] { unopened.findByHvUserId(-1); },
    };
    for (const auto& call : calls) {
        try {
            call();
            ADD_FAILURE() << "no refusal";
        } catch (const SelectException& e) {
            EXPECT_STREQ("ID IS NULL", e.what());
        }
    }
    EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(UsersDAOTest, MissingRowComesBackWithIdZero) {
    save(0, 10, 0, 7);
    dao_.open(path_);
    // A finder that matches nothing returns a non-null row with id 0 and empty datetimes rather
    // than null.
    for (const auto& row : {dao_.findById(2), dao_.findByHvUserId(8)}) {
        ASSERT_NE(nullptr, row);
        EXPECT_EQ(0, row->getId());
        EXPECT_EQ(0, row->getHvUserId());
        EXPECT_EQ("", row->getRegisterDatetime());
        EXPECT_EQ("", row->getUpdateDatetime());
    }
}

TEST_F(UsersDAOTest, SameGroupwareUserTwiceGivesTheSmallerId) {
    save(0, 0, 0, 5);
    save(0, 20, 0, 5);
    save(0, 10, 0, 6);
    dao_.open(path_);
    // Rows 1 and 2 share groupware user 5; the lookup returns row 1, the smaller id.
    const auto row = dao_.findByHvUserId(5);
    EXPECT_EQ(1, row->getId());
    EXPECT_EQ(0, row->getStatus());
}

TEST_F(UsersDAOTest, ListsByMinimumStatusWithLimitAndOffset) {
    for (int32_t i = 1; i <= 20; ++i) {
        // Even ids 2 to 20 are enabled and odd ones disabled; ids 21 and 22 are added as sync-on
        // and auth-error, and twelve rows in all reach the enabled status.
        save(0, i % 2 == 0 ? Users::STATUS_ENABLED : Users::STATUS_DISABLED, 0, 100 + i);
    }
    save(0, Users::STATUS_SYNC_ON, 0, 200);
    save(0, Users::STATUS_AUTH_ERROR, 0, 201);
    dao_.open(path_);

    const auto enabled = dao_.listByMinStatus(Users::STATUS_ENABLED, 0, 0);
    EXPECT_EQ(12u, enabled->size());
    for (const Users& row : *enabled) {
        EXPECT_TRUE(row.isEnabled()) << row.getId();
    }
    // The second argument is the limit and the third the offset; here a limit of 0 with an offset
    // of 7 still returns twelve rows.
    EXPECT_EQ(ids(*enabled).size(), dao_.listByMinStatus(10, 0, 7)->size());

    const auto page = dao_.listByMinStatus(Users::STATUS_ENABLED, 5, 10);
    // With the twelve matches in id order, skipping 10 leaves ids 21 and 22, and a limit of 5 from
    // offset 0 gives the first five even ids.
    EXPECT_EQ((std::vector<int32_t>{21, 22}), ids(*page));
    const auto first = dao_.listByMinStatus(Users::STATUS_ENABLED, 5, 0);
    EXPECT_EQ((std::vector<int32_t>{2, 4, 6, 8, 10}), ids(*first));
    // No row has a status of 30 or more.
    EXPECT_EQ(0u, dao_.listByMinStatus(30, 0, 0)->size());
}

TEST_F(UsersDAOTest, SyncRequestsComeOldestUpdateFirst) {
    const struct {
        const char* time;
        int32_t status;
        int32_t trigger;
    } rows[] = {
        {"2014-01-03 00:00:00", Users::STATUS_SYNC_ON, Users::TRIGGER_SYNC_NOW},
        {"2014-01-01 00:00:00", Users::STATUS_SYNC_ON, Users::TRIGGER_SYNC_NOW},
        {"2014-01-02 00:00:00", Users::STATUS_AUTH_ERROR, Users::TRIGGER_SYNC_NOW},
        {"2014-01-02 00:00:00", Users::STATUS_SYNC_ON, 0},
        {"2014-01-02 00:00:00", Users::STATUS_SYNC_ON, Users::TRIGGER_SYNC_NOW},
    };
    int32_t id = 0;
    for (const auto& r : rows) {
        setLocalTime(r.time);
        // Insert stores trigger 0, so each row is inserted and then updated at the same local time
        // to set its status, trigger and update time.
        save(0, 0, 0, ++id);
        save(id, r.status, r.trigger, id);
    }
    dao_.open(path_);
    // Only sync-on rows with the given trigger come back, oldest update first: row 2, then 5, then
    // 1. Row 3 is in auth error and row 4 has trigger 0, so row 4 alone answers trigger 0.
    EXPECT_EQ((std::vector<int32_t>{2, 5, 1}),
              ids(*dao_.findSyncOnByTrigger(Users::TRIGGER_SYNC_NOW)));
    EXPECT_EQ((std::vector<int32_t>{4}), ids(*dao_.findSyncOnByTrigger(0)));
}

TEST_F(UsersDAOTest, RemoveDeletesOneRowAndRefusesIdZero) {
    save(0, 10, 0, 1);
    save(0, 10, 0, 2);
    dao_.open(path_);
    try {
        dao_.remove(0);
        FAIL() << "removed id 0";
    } catch (const UpdateException& e) {
        // The exception carries the boost throw file and function, so the refusing call site can
        // be read from it.
        EXPECT_STREQ("Remove Invalid argment [id is null]", e.what());
        const char* const* file = boost::get_error_info<boost::throw_file>(e);
        ASSERT_NE(nullptr, file);
        EXPECT_STREQ("jrv/src/UsersDAO", *file);
        const char* const* function = boost::get_error_info<boost::throw_function>(e);
        ASSERT_NE(nullptr, function);
        EXPECT_NE(nullptr, std::strstr(*function, "UsersDAO::remove"));
    }
    EXPECT_THROW(dao_.remove(-3), UpdateException);

    // Removing id 1 deletes only that row; row 2 is still found.
    dao_.remove(1);
    EXPECT_EQ(0, dao_.findById(1)->getId());
    EXPECT_EQ(2, dao_.findById(2)->getId());
}

}  // namespace
