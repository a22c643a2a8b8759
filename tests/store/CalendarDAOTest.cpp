/*
 * Tests CalendarDAO against a calendar database file set up for each test by the StoreTest
 * fixture. Rows are saved through saveCommitted and read back through the DAO's finders. They are
 * also inspected or altered behind the DAO's back through an OtherConnection on the same file.
 * Times the DAO writes come from the database's clock, which setLocalTime replaces, so register
 * and update times can be asserted exactly. Refusals are checked with refused and refusedAt, which
 * match the exception type and message, and for refusedAt two location strings as well.
 */
#include "store/jrv/src/CalendarDAO.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "runtime/Ms932.h"
#include "store/PathResolver.h"
#include "store/SqliteException.h"
#include "store/WriteTransaction.h"
#include "tests/store/Refusals.h"
#include "tests/store/StoreFixture.h"

namespace {

using Qmsy::DB::Calendar;
using Qmsy::DB::CalendarDAO;
using Qmsy::DB::SelectException;
using Qmsy::DB::UpdateException;
using QmsyTest::OtherConnection;
using QmsyTest::refused;
using QmsyTest::refusedAt;

class CalendarDAOTest : public QmsyTest::StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        path_ = PathResolver::getPartPath(PathType::CALENDAR_DB, "5");
        // dao_ is opened here, so every test starts with an open DAO on the same file that count()
        // and OtherConnection read.
        dao_.open(path_);
    }

    void save(const Calendar& row) { QmsyTest::saveCommitted(dao_, row); }
    // Builds an unsaved row whose id stays 0. Its register time and version number 8 are set only
    // so the insert test can show that the stored row does not keep them.
    static Calendar calendar(int32_t usersId, const std::string& data) {
        Calendar row;
        row.setStatus(3);
        row.setUsersId(usersId);
        row.setData(data);
        row.setCache("cache of " + data);
        row.setRegisterDatetime("1999-01-01 00:00:00");
        row.setVersionNo(8);
        return row;
    }
    // Counts rows through a separate connection, so the answer reflects the file rather than
    // anything held by dao_.
    int count() { return OtherConnection(path_).integer("SELECT count(*) FROM calendar"); }

    std::string path_;
    CalendarDAO dao_;
};

TEST_F(CalendarDAOTest, InsertTakesTheDatabaseTimeAndIgnoresTheRowsOwn) {
    setLocalTime("2014-03-04 05:06:07");
    const Calendar row = calendar(5, "BEGIN:VCALENDAR");
    save(row);
    // save takes the row by const reference, so the new id 1 never reaches this copy.
    EXPECT_EQ(0, row.getId());
    // Both finders must give the same row, with the database time in both stamps and version 0 in
    // place of the 8 that was set.
    for (const auto& found : {dao_.findById(1), dao_.findByUsersId(5)}) {
        EXPECT_EQ(1, found->getId());
        EXPECT_EQ(3, found->getStatus());
        EXPECT_EQ(5, found->getUsersId());
        EXPECT_EQ("BEGIN:VCALENDAR", found->getData());
        EXPECT_EQ("cache of BEGIN:VCALENDAR", found->getCache());
        EXPECT_EQ("2014-03-04 05:06:07", found->getRegisterDatetime());
        EXPECT_EQ("2014-03-04 05:06:07", found->getUpdateDatetime());
        EXPECT_EQ(0, found->getVersionNo());
    }
}

TEST_F(CalendarDAOTest, UpdateSetsTheUpdateTimeOnly) {
    setLocalTime("2014-03-04 05:06:07");
    save(calendar(5, "old"));
    OtherConnection(path_).exec("UPDATE calendar SET version_no=2");
    // The register time must stay at the first clock value while the update time follows the clock
    // moved here.
    setLocalTime("2014-04-01 00:00:00");
    Calendar row = *dao_.findByUsersId(5);
    row.setData("new");
    row.setStatus(4);
    save(row);
    const auto found = dao_.findById(1);
    EXPECT_EQ("new", found->getData());
    EXPECT_EQ(4, found->getStatus());
    EXPECT_EQ("2014-03-04 05:06:07", found->getRegisterDatetime());
    EXPECT_EQ("2014-04-01 00:00:00", found->getUpdateDatetime());
    EXPECT_EQ(2, found->getVersionNo());
}

TEST_F(CalendarDAOTest, UpdateOfAMissingRowIsRefusedWithAnEmptyMessage) {
    save(calendar(5, "kept"));
    Calendar row = calendar(5, "changed");
    // Id 0 (never saved) and id 2 (no such row) fail alike, with an empty message and the same
    // location strings.
    for (int32_t id : {0, 2}) {
        row.setId(id);
        EXPECT_TRUE(refusedAt<UpdateException>([&] { dao_.update(row); }, "", "jrv/src/CalendarDAO",
                                               "CalendarDAO::update"));
    }
    // Once row 1 is removed its id also counts as missing, and the refused update must not bring
    // the row back, as the count of 0 confirms.
    dao_.remove(1);
    row.setId(1);
    EXPECT_TRUE(refused<UpdateException>([&] { dao_.update(row); }, ""));
    EXPECT_EQ(0, count());
}

TEST_F(CalendarDAOTest, FindersRefuseBadArgumentsAndSecondRows) {
    // Never opened, so the finders must reject ids of 0 and below before touching the file; the
    // exists check below proves no file was made.
    CalendarDAO unopened(PathResolver::getPartPath(PathType::CALENDAR_DB, "6"));
    const std::string invalid = Qmsy::toMs932("引数が不正です。");
    for (int32_t id : {0, -1}) {
        EXPECT_TRUE(refused<SelectException>([&] { unopened.findById(id); }, invalid));
        EXPECT_TRUE(refused<SelectException>([&] { unopened.findByUsersId(id); }, invalid));
    }
    EXPECT_FALSE(std::filesystem::exists(unopened.getDbPath()));

    // A missing id gives a default row, not null: every number is 0 and every text is empty.
    const auto missing = dao_.findById(4);
    EXPECT_EQ(0, missing->getId());
    EXPECT_EQ(0, missing->getStatus() + missing->getUsersId() + missing->getVersionNo());
    EXPECT_EQ("", missing->getData() + missing->getCache() + missing->getRegisterDatetime());

    const Calendar row = calendar(5, "x");
    // Saving the same unsaved row twice inserts two rows for users id 5, so the single-row finder
    // refuses while findById still reaches the second row by id 2.
    save(row);
    save(row);
    EXPECT_TRUE(refused<SelectException>([&] { dao_.findByUsersId(5); },
                                         Qmsy::toMs932("2つ以上のデータを取得しました")));
    EXPECT_EQ(2, dao_.findById(2)->getId());
}

TEST_F(CalendarDAOTest, FindAllListsEveryRowAndNullsReadEmpty) {
    EXPECT_TRUE(dao_.findAll()->empty());
    save(calendar(5, "a"));
    // A row inserted with only users_id has NULL texts, which the DAO must read as empty strings.
    OtherConnection(path_).exec("INSERT INTO calendar(users_id) VALUES(6)");
    const auto rows = dao_.findAll();
    ASSERT_EQ(2u, rows->size());
    EXPECT_EQ("a", (*rows)[0].getData());
    EXPECT_EQ("", (*rows)[1].getData() + (*rows)[1].getCache() + (*rows)[1].getUpdateDatetime());
}

TEST_F(CalendarDAOTest, RemovesAndTheirRefusals) {
    save(calendar(5, "a"));
    save(calendar(5, "b"));
    save(calendar(7, "c"));
    const std::string invalid = Qmsy::toMs932("引数が不正です。");
    // remove refuses 0 and removeByUsersId refuses a negative id, both with the message held in
    // invalid.
    EXPECT_TRUE(refusedAt<UpdateException>([&] { dao_.remove(0); }, invalid, "jrv/src/CalendarDAO",
                                           "CalendarDAO::remove"));
    EXPECT_TRUE(refusedAt<UpdateException>([&] { dao_.removeByUsersId(-5); }, invalid,
                                           "jrv/src/CalendarDAO", "CalendarDAO::removeByUsersId"));
    // A users id with no rows removes nothing and raises nothing. Users id 5 then takes both of
    // its rows, leaving only the row of users id 7, which has id 3.
    dao_.removeByUsersId(9);
    EXPECT_EQ(3, count());
    dao_.removeByUsersId(5);
    EXPECT_EQ(1, count());
    dao_.remove(3);
    EXPECT_EQ(0, count());
}

}  // namespace
