/*
 * Exercises LogDAO against real SQLite files. Each case builds the files it needs with seedLog or
 * OtherConnection, opens the current month's file and may attach the previous month's. It then
 * checks counts, lists, writes and the history index. The fixture fixes the local clock at
 * 2024-03-03 12:00:00, so the times that insert writes are predictable. The last argument, -7, is
 * the window in days back from that clock. Retry pauses are counted by the base fixture, which
 * lets cases show whether opening a file waited on another connection's write lock.
 */
#include "store/jrv/src/LogDAO.h"

#include <gtest/gtest.h>

#include <boost/exception/get_error_info.hpp>
#include <boost/throw_exception.hpp>
#include <cstring>
#include <filesystem>

#include "store/SqliteException.h"
#include "store/WriteTransaction.h"
#include "tests/store/LogRows.h"
#include "tests/store/StoreFixture.h"
#include "tests/store/TableSchemas.h"

namespace {

using Qmsy::DB::Log;
using Qmsy::DB::LogDAO;
using Qmsy::DB::SelectException;
using Qmsy::DB::UpdateException;
using QmsyTest::LogRow;
using QmsyTest::messagesOf;
using QmsyTest::OtherConnection;
using QmsyTest::seedLog;
using Strings = std::vector<std::string>;

class LogDAOTest : public QmsyTest::StoreTest {
  protected:
    // The base SetUp runs first because dir_, setLocalTime and the pause counters come from
    // StoreTest.
    void SetUp() override {
        StoreTest::SetUp();
        current_ = dir_.file("202403");
        previous_ = dir_.file("202402");
        setLocalTime("2024-03-03 12:00:00");
    }

    // Inserts inside a write transaction, as the service does.
    void insert(const Log& row) {
        // end() closes the transaction before returning, so readers such as OtherConnection and
        // the list calls see the row.
        Qmsy::DB::WriteTransaction transaction(dao_);
        dao_.insert(row);
        transaction.end();
    }

    std::string current_;
    std::string previous_;
    // Starts unopened; every case opens it before running statements, except the id check, which
    // relies on no file being open.
    LogDAO dao_;
};

TEST_F(LogDAOTest, FileOfTheSynchronisationProgramGetsTheHistoryIndexOnFirstOpen) {
    // The program made the table without the index and still writes when the console opens
    // the file: the index waits for the write lock under the retry rule.
    QmsyTest::SqliteChild other(current_);
    // The LOG schema text is cut at its first ";\n", leaving the CREATE TABLE statement without
    // the index, as the other program would create it.
    std::string table = QmsyTest::Schema::LOG;
    table.erase(table.find(";\n"));
    // The child creates the table and then holds the write lock with BEGIN IMMEDIATE.
    other.run(table + "; BEGIN IMMEDIATE;");
    // At the first retry pause the child commits and releases the lock, so open succeeds on its
    // next attempt after exactly one pause.
    atPause(1, [&] { other.run("COMMIT;"); });
    dao_.open(current_);
    EXPECT_EQ(1, pauses());
    // The file's schema matching the full LOG text shows the index was added.
    EXPECT_EQ(QmsyTest::Schema::LOG, QmsyTest::schemaOf(current_));
    EXPECT_EQ(0, other.finish());

    // Opening it again finds the index there and writes nothing.
    LogDAO again;
    // A writer holds the lock again, so any write by this open would pause; the count staying at 1
    // shows it writes nothing.
    OtherConnection holder(current_);
    holder.exec("BEGIN IMMEDIATE");
    again.open(current_);
    EXPECT_EQ(1, pauses());
    holder.exec("COMMIT");
}

TEST_F(LogDAOTest, AttachedFileGetsTheHistoryIndexAndAFileThatCannotTakeItIsReadWithoutIt) {
    std::string table = QmsyTest::Schema::LOG;
    table.erase(table.find(";\n"));
    // The previous month's file gets the bare table, so attach has to add the index itself.
    OtherConnection(previous_).exec(table);
    dao_.open(current_);
    dao_.attach(previous_);
    EXPECT_EQ(QmsyTest::Schema::LOG, QmsyTest::schemaOf(previous_));

    // The other program writes past the retries: the file is read as it is.
    const std::string held = dir_.file("202401");
    seedLog(held, {{5, 30, 30, "2024-03-01 00:00:00", "row"}});
    // The index is dropped from a seeded file so that the reader has to try to create it.
    OtherConnection(held).exec("DROP INDEX log_history");
    OtherConnection holder(held);
    holder.exec("BEGIN IMMEDIATE");
    // With two retries and the lock held throughout, open pauses twice, gives up on the index and
    // still serves reads.
    setMaxRetries(2);
    LogDAO reader;
    reader.open(held);
    EXPECT_EQ(2, pauses());
    EXPECT_EQ(1, reader.countForUser(5, 30, 30, -7));
    holder.exec("COMMIT");
    // After the lock is released the file still has only the table: the failed attempt left it
    // unchanged.
    EXPECT_EQ(table + ";\n", QmsyTest::schemaOf(held));
}

TEST_F(LogDAOTest, UnionCoversTheOpenFileAndEachAttachedOne) {
    const std::string sql = "SELECT * FROM /*schema*/log WHERE /*schema*/log.id=1";
    dao_.open(current_);
    EXPECT_EQ("SELECT * FROM log WHERE log.id=1", dao_.unionize(sql));

    dao_.attach(previous_);  // no file there: nothing attached
    EXPECT_TRUE(dao_.getAttachedPaths().empty());
    EXPECT_EQ("SELECT * FROM log WHERE log.id=1", dao_.unionizeAll(sql));

    // seedLog with no rows just creates the file and its table, so the next attach takes it.
    seedLog(previous_, {});
    dao_.attach(previous_);
    EXPECT_EQ(Strings{previous_}, dao_.getAttachedPaths());
    EXPECT_STREQ("as", LogDAO::ALIAS_PREFIX);
    // The first attachment is named from ALIAS_PREFIX, an underscore and its number (as_1).
    // unionize joins the parts with UNION, and unionizeAll joins them with UNION ALL.
    EXPECT_EQ("SELECT * FROM log WHERE log.id=1 UNION SELECT * FROM as_1.log WHERE as_1.log.id=1",
              dao_.unionize(sql));
    EXPECT_EQ(
        "SELECT * FROM log WHERE log.id=1 UNION ALL SELECT * FROM as_1.log WHERE as_1.log.id=1",
        dao_.unionizeAll(sql));

    // Opening another file drops the attachment with the connection.
    dao_.open(dir_.file("other"));
    EXPECT_TRUE(dao_.getAttachedPaths().empty());
    EXPECT_EQ("SELECT * FROM log WHERE log.id=1", dao_.unionize(sql));
}

TEST_F(LogDAOTest, PathWithAQuoteIsAttached) {
    // A directory name with a single quote checks that attach still works and reads the rows of
    // such a path.
    std::filesystem::create_directories(dir_.file("it's"));
    const std::string quoted = dir_.file("it's/202402");
    seedLog(quoted, {{5, 30, 30, "2024-03-01 10:00:00", "quoted"}});
    dao_.open(current_);
    dao_.attach(quoted);
    // Bounds of 0 with limit and offset 0 return every row; the one row found here comes from the
    // attached file.
    EXPECT_EQ(Strings{"quoted"}, messagesOf(*dao_.listForUser(5, 0, 0, 0, 0, -7)));
}

TEST_F(LogDAOTest, CountsAddUpEqualCountsOfBothFiles) {
    seedLog(current_,
            {{5, 30, 30, "2024-03-02 10:00:00", "a"}, {5, 30, 30, "2024-03-02 11:00:00", "b"}});
    seedLog(previous_,
            {{5, 30, 30, "2024-02-28 10:00:00", "c"}, {5, 30, 30, "2024-02-28 11:00:00", "d"}});
    dao_.open(current_);
    dao_.attach(previous_);
    // Each file holds two matching rows; the total of 4, not 2, shows the two equal per-file
    // counts are both kept.
    EXPECT_EQ(4, dao_.countForUser(5, 30, 30, -7));
    EXPECT_EQ(4, dao_.countAll(30, 30, -7));
    EXPECT_EQ(4u, dao_.listForUser(5, 30, 30, 0, 0, -7)->size());
    EXPECT_EQ(4u, dao_.listAll(30, 30, 0, 0, -7)->size());
}

TEST_F(LogDAOTest, CountSinceBindsTheBoundInEveryPart) {
    seedLog(current_,
            {{5, 30, 30, "2024-03-02 10:00:00", "a"}, {5, 30, 30, "2024-03-01 10:00:00", "b"}});
    seedLog(previous_,
            {{5, 30, 30, "2024-02-28 10:00:00", "c"}, {5, 30, 30, "2024-03-01 10:00:00", "d"}});
    dao_.open(current_);
    dao_.attach(previous_);
    // The empty bound counts all four rows. At 2024-03-01 10:00:00 the bound is inclusive and
    // applies in both files, so a, b and d count and c does not. One second later only a remains.
    EXPECT_EQ(4, dao_.countForUserSince(5, 30, 30, "", -7));
    EXPECT_EQ(3, dao_.countForUserSince(5, 30, 30, "2024-03-01 10:00:00", -7));
    EXPECT_EQ(1, dao_.countForUserSince(5, 30, 30, "2024-03-01 10:00:01", -7));
    // A bound containing quotes yields 0, not every row, so its text never acts as SQL.
    EXPECT_EQ(0, dao_.countForUserSince(5, 30, 30, "2024-03-01' OR '1'='1", -7));
}

TEST_F(LogDAOTest, PagesOfTheNewestFirstOrder) {
    std::vector<LogRow> rows;
    // Rows 1 to 35 get minutes 01 to 35, so newest first runs from 35 down to 1.
    for (int i = 1; i <= 35; ++i) {
        char time[32];
        std::snprintf(time, sizeof time, "2024-03-02 10:%02d:00", i);
        rows.push_back({5, 30, 30, time, std::to_string(i)});
    }
    seedLog(current_, rows);
    dao_.open(current_);
    const auto page = dao_.listForUser(5, 30, 30, 10, 20, -7);
    // Limit 10 at offset 20 skips 35 to 16 and returns 15 down to 6.
    EXPECT_EQ((Strings{"15", "14", "13", "12", "11", "10", "9", "8", "7", "6"}), messagesOf(*page));
    // Limit 0 returns every row whatever the offset, and so does a negative limit. Offset 30 with
    // limit 10 leaves the last 5 of 35.
    EXPECT_EQ(35u, dao_.listForUser(5, 30, 30, 0, 20, -7)->size());
    EXPECT_EQ(35u, dao_.listForUser(5, 30, 30, -1, 0, -7)->size());
    EXPECT_EQ(5u, dao_.listForUser(5, 30, 30, 10, 30, -7)->size());
}

TEST_F(LogDAOTest, InsertStoresAbsentValuesAsNullAndReadsThemBack) {
    dao_.open(current_);
    Log row;
    // The id given here is ignored: a fresh file stores the row as id 1.
    row.setId(9);
    row.setStatus(10);
    row.setType(30);
    row.setLevel(40);
    row.setCode("11000012");
    row.setMessage("changed");
    insert(row);

    OtherConnection other(current_);
    // Fields never set are stored as NULL, and version_no starts at 1.
    EXPECT_EQ(1, other.integer("SELECT count(*) FROM log WHERE id=1 AND user_id IS NULL AND "
                               "process IS NULL AND line IS NULL AND file IS NULL AND "
                               "function IS NULL AND version_no=1"));
    const auto rows = dao_.listAll(0, 0, 0, 0, -7);
    ASSERT_EQ(1u, rows->size());
    const Log& read = rows->front();
    EXPECT_EQ(1, read.getId());
    EXPECT_EQ(10, read.getStatus());
    // NULL columns read back as 0 for numbers and as empty strings for text.
    EXPECT_EQ(0, read.getUserId());
    EXPECT_EQ(30, read.getType());
    EXPECT_EQ(40, read.getLevel());
    EXPECT_EQ("11000012", read.getCode());
    EXPECT_EQ("changed", read.getMessage());
    // Both times come from the fixed clock, not from the row object.
    EXPECT_EQ("2024-03-03 12:00:00", read.getRegisterDatetime());
    EXPECT_EQ("2024-03-03 12:00:00", read.getUpdateDatetime());
    EXPECT_EQ("", read.getProcess());
    EXPECT_EQ(0, read.getLine());
    EXPECT_EQ("", read.getFile());
    EXPECT_EQ("", read.getFunction());
    EXPECT_EQ(1, read.getVersionNo());
}

TEST_F(LogDAOTest, InsertStoresEveryGivenColumn) {
    dao_.open(current_);
    Log row;
    row.setUserId(5);
    row.setProcess("zezoda.did");
    row.setLine(12);
    row.setFile("a.cpp");
    row.setFunction("f");
    insert(row);
    const auto rows = dao_.listForUser(5, 0, 0, 0, 0, -7);
    ASSERT_EQ(1u, rows->size());
    const Log& read = rows->front();
    EXPECT_EQ(5, read.getUserId());
    EXPECT_EQ("zezoda.did", read.getProcess());
    EXPECT_EQ(12, read.getLine());
    EXPECT_EQ("a.cpp", read.getFile());
    EXPECT_EQ("f", read.getFunction());
}

TEST_F(LogDAOTest, UpdateRewritesAnExistingRowOnly) {
    seedLog(current_, {{5, 30, 30, "2024-03-01 10:00:00", "old"}});
    dao_.open(current_);
    Log row = *dao_.findById(1);
    row.setMessage("new");
    // An id with no row makes update throw. The exception carries an empty message and
    // "jrv/src/LogDAO" as its boost throw_file info.
    row.setId(2);
    try {
        dao_.update(row);
        FAIL() << "updated a missing row";
    } catch (const UpdateException& e) {
        EXPECT_STREQ("", e.what());
        const char* const* file = boost::get_error_info<boost::throw_file>(e);
        ASSERT_NE(nullptr, file);
        EXPECT_STREQ("jrv/src/LogDAO", *file);
    }
    // Id 0 is refused as well, and neither failed update touched row 1.
    row.setId(0);
    EXPECT_THROW(dao_.update(row), UpdateException);
    EXPECT_EQ("old", dao_.findById(1)->getMessage());

    row.setId(1);
    // save with an existing id rewrites it: the register time is kept, the update time comes from
    // the clock, and version_no goes from 1 to 2.
    dao_.save(row);
    const auto stored = dao_.findById(1);
    EXPECT_EQ("new", stored->getMessage());
    EXPECT_EQ("2024-03-01 10:00:00", stored->getRegisterDatetime());
    EXPECT_EQ("2024-03-03 12:00:00", stored->getUpdateDatetime());
    EXPECT_EQ(2, stored->getVersionNo());
}

TEST_F(LogDAOTest, FindAndRemoveRefuseIdsBelowOneWithoutTouchingAFile) {
    // No file is open: any statement would fail with a connection error.
    try {
        // Ids below 1 are rejected before any statement runs, with fixed messages for find and
        // remove.
        dao_.findById(0);
        FAIL() << "found id 0";
    } catch (const SelectException& e) {
        EXPECT_STREQ("ID IS NULL", e.what());
    }
    EXPECT_THROW(dao_.findById(-1), SelectException);
    try {
        dao_.remove(0);
        FAIL() << "removed id 0";
    } catch (const UpdateException& e) {
        EXPECT_STREQ("Remove Invalid argment [id is null]", e.what());
    }

    seedLog(current_,
            {{5, 30, 30, "2024-03-01 10:00:00", "a"}, {5, 30, 30, "2024-03-01 10:00:00", "b"}});
    dao_.open(current_);
    dao_.remove(1);
    // findById of a removed id returns a row whose id is 0 rather than throwing.
    EXPECT_EQ(0, dao_.findById(1)->getId());
    EXPECT_EQ("b", dao_.findById(2)->getMessage());
}

TEST_F(LogDAOTest, AttachedFileWithoutTheTableFailsTheQueries) {
    {
        OtherConnection empty(previous_);
        // The attached file is a database without a log table.
        empty.exec("CREATE TABLE other(x)");
    }
    dao_.open(current_);
    dao_.attach(previous_);
    // The query fails with QueryException at once; this error takes no retry pause.
    EXPECT_THROW(dao_.countForUser(5, 30, 30, -7), sqlitepp::QueryException);
    EXPECT_EQ(0, pauses());
}

}  // namespace
