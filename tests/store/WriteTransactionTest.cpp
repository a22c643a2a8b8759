/*
 * Tests WriteTransaction against a second connection to the same SQLite file. They check that the
 * write lock is held from construction on and that rows become visible to the other connection
 * only after end(). They also check that a failed statement, or a commit that cannot finish,
 * leaves the DAO's connection outside any transaction. The fixture's retry limit and its pauses()
 * counter show how many waits happened before success or failure.
 */
#include "store/WriteTransaction.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "store/SqliteException.h"
#include "tests/store/NotesDAO.h"
#include "tests/store/StoreFixture.h"

namespace {

using Qmsy::DB::WriteTransaction;
using QmsyTest::NotesDAO;
using QmsyTest::OtherConnection;
using sqlitepp::QueryException;

class WriteTransactionTest : public QmsyTest::StoreTest {
  protected:
    void SetUp() override {
        // The base SetUp runs first, so that dir_ exists before the database file is made in it.
        StoreTest::SetUp();
        path_ = dir_.file("notes.db");
        dao_.open(path_);
    }

    std::string path_;
    NotesDAO dao_;
};

TEST_F(WriteTransactionTest, HoldsTheWriteLockFromTheStartUntilEnd) {
    OtherConnection other(path_);
    {
        WriteTransaction transaction(dao_);
        // BEGIN IMMEDIATE asks for the write lock. SQLITE_BUSY shows the transaction took that
        // lock at construction, before anything was written.
        EXPECT_EQ(SQLITE_BUSY, other.tryExec("BEGIN IMMEDIATE"));
        dao_.insert("a");
        // The other connection still sees no rows, because the insert is not yet committed.
        EXPECT_EQ(0, other.integer("SELECT count(*) FROM notes"));
        transaction.end();
    }
    EXPECT_EQ(1, other.integer("SELECT count(*) FROM notes"));
    // Once end() has run, the lock is free for the other connection; it is rolled back at once so
    // the file is left unlocked.
    EXPECT_EQ(SQLITE_OK, other.tryExec("BEGIN IMMEDIATE"));
    other.exec("ROLLBACK");
}

TEST_F(WriteTransactionTest, FailedStatementRollsBackAndTheNextWriteSucceedsAtOnce) {
    dao_.insert("before");
    try {
        WriteTransaction transaction(dao_);
        dao_.insert("undone");
        // The first row inserted holds id 1, so this insert violates the key and throws before
        // end() is reached.
        dao_.executeStatement("INSERT INTO notes(id, body) VALUES(1, 'duplicate')");
        transaction.end();
        FAIL() << "duplicate id accepted";
    } catch (const QueryException& e) {
        EXPECT_EQ(SQLITE_CONSTRAINT, e.code());
    }
    // Unwinding destroyed the transaction without end(). The connection must be out of the
    // transaction, with the "undone" row rolled back.
    EXPECT_FALSE(dao_.getConnection().inTransaction());

    // The other program is not blocked by a transaction left open.
    OtherConnection other(path_);
    EXPECT_EQ(SQLITE_OK, other.tryExec("BEGIN IMMEDIATE"));
    other.exec("ROLLBACK");

    WriteTransaction transaction(dao_);
    dao_.insert("after");
    transaction.end();
    // Zero pauses: the write after the failure got its lock without waiting.
    EXPECT_EQ(0, pauses());
    // Only the rows written outside the failed transaction remain.
    EXPECT_EQ("before,after", other.text("SELECT group_concat(body) FROM notes ORDER BY id"));
}

TEST_F(WriteTransactionTest, EndThatCannotCommitRollsBack) {
    setMaxRetries(2);
    OtherConnection other(path_);
    // The other connection reads inside an open transaction, which the test expects to keep end()
    // from committing.
    other.exec("BEGIN");
    EXPECT_EQ(0, other.integer("SELECT count(*) FROM notes"));
    EXPECT_THROW(
        {
            WriteTransaction transaction(dao_);
            dao_.insert("never committed");
            transaction.end();
        },
        QueryException);
    // With two retries allowed, end() waits twice before it gives up and throws.
    EXPECT_EQ(2, pauses());
    EXPECT_FALSE(dao_.getConnection().inTransaction());
    other.exec("COMMIT");
    // The other connection, its read done, still counts no rows: the failed commit was rolled
    // back.
    EXPECT_EQ(0, other.integer("SELECT count(*) FROM notes"));
}

}  // namespace
