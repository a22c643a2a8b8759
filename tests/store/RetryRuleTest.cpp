/*
 * Checks RetryRule, which runs a database call again after a pause when it fails with a result
 * code that waiting can clear, up to a configured number of retries. The first test checks which
 * codes count as retryable. The fixture opens a notes database in its temporary directory. The
 * later tests hold a lock from a second connection or a child process, release it at a chosen
 * pause through atPause, and compare the pauses the fixture counted. The last test checks that a
 * termination signal ends the waiting and turns retrying off from then on.
 */
#include "store/RetryRule.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "runtime/Termination.h"
#include "store/SqliteException.h"
#include "store/WriteTransaction.h"
#include "tests/store/NotesDAO.h"
#include "tests/store/StoreFixture.h"

namespace {

using Qmsy::DB::WriteTransaction;
using QmsyTest::NotesDAO;
using QmsyTest::OtherConnection;
using sqlitepp::QueryException;
using sqlitepp::RetryRule;

// Every extended BUSY and LOCKED code must count as retryable, like its primary code.
// SQLITE_IOERR_LOCK is an I/O error despite its name and must not, and SQLITE_OK is no failure at
// all.
TEST(RetryRuleCodesTest, OnlyBusyAndLockedCanClearByWaiting) {
    const struct {
        int code;
        bool retryable;
    } cases[] = {
        {SQLITE_BUSY, true},          {SQLITE_LOCKED, true},
        {SQLITE_BUSY_RECOVERY, true}, {SQLITE_BUSY_SNAPSHOT, true},
        {SQLITE_BUSY_TIMEOUT, true},  {SQLITE_LOCKED_SHAREDCACHE, true},
        {SQLITE_ERROR, false},        {SQLITE_CONSTRAINT, false},
        {SQLITE_READONLY, false},     {SQLITE_CORRUPT, false},
        {SQLITE_CANTOPEN, false},     {SQLITE_CONSTRAINT_UNIQUE, false},
        {SQLITE_IOERR_LOCK, false},   {SQLITE_OK, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.retryable, RetryRule::isRetryable(c.code)) << c.code;
    }
}

class RetryRuleTest : public QmsyTest::StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        path_ = dir_.file("notes.db");
        dao_.open(path_);
    }

    // Inserts one row in a write transaction of its own.
    void write(const std::string& body) {
        // Begin, insert and commit all run here, so whichever step meets the other connection's
        // lock is the one that waits and retries.
        WriteTransaction transaction(dao_);
        dao_.insert(body);
        transaction.end();
    }

    std::string path_;
    NotesDAO dao_;
};

TEST_F(RetryRuleTest, RunRetriesOnlyRetryableFailuresUpToTheCount) {
    // With three retries, two failures and then a success take three attempts and two pauses, one
    // between each pair of attempts. A call that always fails takes one attempt plus three
    // retries, four in all.
    setMaxRetries(3);
    int attempts = 0;
    EXPECT_EQ(7, RetryRule::run([&] {
                  if (++attempts < 3) {
                      throw QueryException("busy", SQLITE_BUSY);
                  }
                  return 7;
              }));
    EXPECT_EQ(3, attempts);
    EXPECT_EQ(2, pauses());

    attempts = 0;
    EXPECT_THROW(RetryRule::run([&] {
                     ++attempts;
                     throw QueryException("locked", SQLITE_LOCKED_SHAREDCACHE);
                 }),
                 QueryException);
    EXPECT_EQ(4, attempts);

    // A SqliteException that is no QueryException carries no result code and must fail at once,
    // like the codes waiting cannot clear.
    const struct {
        const char* label;
        std::function<void()> fail;
    } immediate[] = {
        {"constraint", [] { throw QueryException("x", SQLITE_CONSTRAINT); }},
        {"read-only", [] { throw QueryException("x", SQLITE_READONLY); }},
        {"corrupt", [] { throw QueryException("x", SQLITE_CORRUPT); }},
        {"not a query failure", [] { throw sqlitepp::SqliteException("x"); }},
    };
    for (const auto& c : immediate) {
        attempts = 0;
        // The always-failing case above paused between its four attempts; resetting makes each
        // expected zero count only this case's pauses.
        retry_.resetPauses();
        EXPECT_THROW(RetryRule::run([&] {
                         ++attempts;
                         c.fail();
                     }),
                     sqlitepp::SqliteException)
            << c.label;
        EXPECT_EQ(1, attempts) << c.label;
        EXPECT_EQ(0, pauses()) << c.label;
    }
}

// The exclusive lock is dropped at the third pause, so the fourth attempt writes: three pauses,
// and the other connection then reads the row.
TEST_F(RetryRuleTest, WriteBlockedByAnExclusiveLockCompletesOnceItIsReleased) {
    OtherConnection other(path_);
    other.exec("BEGIN EXCLUSIVE");
    atPause(3, [&] { other.exec("COMMIT"); });
    write("after the lock");
    EXPECT_EQ(3, pauses());
    EXPECT_EQ("after the lock", other.text("SELECT body FROM notes"));
}

TEST_F(RetryRuleTest, LockThatNeverEndsFailsAfterTheConfiguredRetries) {
    // For each count, the pauses before the BUSY failure reaches the caller equal that count. The
    // rollback frees the lock so the next round can take it again, and no round may leave its row
    // behind.
    for (const int32_t maxRetries : {0, 4, RetryRule::DEFAULT_MAX_RETRIES}) {
        setMaxRetries(maxRetries);
        retry_.resetPauses();
        OtherConnection other(path_);
        other.exec("BEGIN EXCLUSIVE");
        try {
            write("never");
            ADD_FAILURE() << "wrote under an exclusive lock";
        } catch (const QueryException& e) {
            EXPECT_EQ("SqliteConnection::executeStatement() : database is locked",
                      std::string(e.what()));
            EXPECT_EQ(SQLITE_BUSY, e.code());
        }
        EXPECT_EQ(maxRetries, pauses());
        other.exec("ROLLBACK");
    }
    EXPECT_FALSE(dao_.exists("notes", "1"));
}

TEST_F(RetryRuleTest, BeginWaitsForAnotherWriter) {
    OtherConnection other(path_);
    // BEGIN IMMEDIATE takes the write lock at once, so our begin is what waits. After their commit
    // at the second pause our row gets the next id, giving the order theirs,ours.
    other.exec("BEGIN IMMEDIATE");
    other.exec("INSERT INTO notes(body) VALUES('theirs')");
    atPause(2, [&] { other.exec("COMMIT"); });
    write("ours");
    EXPECT_EQ(2, pauses());
    EXPECT_EQ("theirs,ours", other.text("SELECT group_concat(body) FROM notes ORDER BY id"));
}

TEST_F(RetryRuleTest, CommitWaitsForAReaderToFinish) {
    OtherConnection other(path_);
    // The open read transaction still holds its read lock after the SELECT, so our commit waits
    // until the reader commits at the second pause. Only after that does the reader see one row.
    other.exec("BEGIN");
    EXPECT_EQ(0, other.integer("SELECT count(*) FROM notes"));
    atPause(2, [&] { other.exec("COMMIT"); });
    write("once they read");
    EXPECT_EQ(2, pauses());
    EXPECT_EQ(1, other.integer("SELECT count(*) FROM notes"));
}

TEST_F(RetryRuleTest, ReadWaitsOnItsFirstStep) {
    // The row is committed and the statement prepared before the lock, so only the cursor's first
    // step meets it. The pending row is rolled back at the second pause and never read.
    dao_.insert("visible");
    const auto statement = dao_.createStatement("SELECT body FROM notes");
    OtherConnection other(path_);
    other.exec("BEGIN EXCLUSIVE");
    other.exec("INSERT INTO notes(body) VALUES('pending')");
    atPause(2, [&] { other.exec("ROLLBACK"); });
    const auto cursor = dao_.openCursor(*statement);
    ASSERT_TRUE(cursor->next());
    EXPECT_EQ("visible", cursor->getString(0));
    EXPECT_FALSE(cursor->next());
    EXPECT_EQ(2, pauses());
}

TEST_F(RetryRuleTest, ErrorsThatCannotClearFailAtOnceEvenUnderALock) {
    OtherConnection other(path_);
    other.exec("BEGIN EXCLUSIVE");
    // A misspelt keyword and an unknown column fail with a code waiting cannot clear, so no pause
    // is counted even though the lock is held.
    EXPECT_THROW(dao_.executeStatement("BEGN"), QueryException);
    EXPECT_THROW(dao_.createStatement("SELECT nothing FROM notes"), QueryException);
    EXPECT_EQ(0, pauses());
    other.exec("COMMIT");
}

TEST_F(RetryRuleTest, AnotherProcessHoldingTheLockIsWaitedFor) {
    // Here the lock is held by a separate process, which must exit with status zero.
    QmsyTest::SqliteChild child(path_);
    child.run("BEGIN EXCLUSIVE;");
    atPause(2, [&] { child.run("COMMIT;"); });
    write("after the child");
    EXPECT_EQ(2, pauses());
    EXPECT_EQ(0, child.finish());
    EXPECT_TRUE(dao_.exists("notes", "body=?", {"after the child"}));
}

// The web server ends the request (SIGTERM) while a write waits for another writer: the
// one-second pause under way ends, no further attempt is made, and the failure reaches the
// caller with nothing held, long before the 601 retries are spent.
TEST_F(RetryRuleTest, TheEndOfTheProcessStopsTheRetries) {
    QmsyTest::ScopedTermination termination;
    ASSERT_TRUE(Qmsy::Termination::install());
    // A real Sleeper, so each pause is actual waiting and the signal lands during one; the
    // five-second bound shows the default retry count was not spent.
    RetryRule::configure(RetryRule::DEFAULT_MAX_RETRIES, RetryRule::Sleeper());
    OtherConnection other(path_);
    other.exec("BEGIN IMMEDIATE");
    // Stands in for the web server: sends SIGTERM to this process after 1.5 seconds, while the
    // write is waiting.
    std::thread webServer([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        ::kill(::getpid(), SIGTERM);
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(write("never"), QueryException);
    webServer.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // The other connection can still insert and commit, so the failed write left our connection
    // holding no lock.
    other.exec("INSERT INTO notes(body) VALUES('theirs')");
    other.exec("COMMIT");
    EXPECT_EQ("theirs", other.text("SELECT group_concat(body) FROM notes"));

    // From then on a failure that could clear by waiting is not retried at all.
    setMaxRetries(5);
    int attempts = 0;
    EXPECT_THROW(RetryRule::run([&] {
                     ++attempts;
                     throw QueryException("busy", SQLITE_BUSY);
                 }),
                 QueryException);
    EXPECT_EQ(1, attempts);
    EXPECT_EQ(0, pauses());
}

}  // namespace
