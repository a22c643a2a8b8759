// Fixtures of the store tests: a fresh install root, the retry and clock seams, and the
// synchronisation program stood in for by a second connection or a child process.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>

#include "store/WriteTransaction.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Seams.h"
#include "tests/support/TempDir.h"

struct sqlite3;

namespace QmsyTest {

// Saves `row` through `dao` inside one write transaction, as the services do.
template <typename Dao, typename Row>
void saveCommitted(Dao& dao, const Row& row) {
    Qmsy::DB::WriteTransaction transaction(dao);
    dao.save(row);
    transaction.end();
}

// A fresh temporary install root set on the ServiceManager, a retry rule whose pauses are
// counted instead of slept, and the store's clock; both seams are put back at the end.
class StoreTest : public ::testing::Test {
  protected:
    void SetUp() override;

    // Replaces the number of retries; pauses are still counted.
    void setMaxRetries(int32_t maxRetries) { retry_.configure(maxRetries); }
    // Runs `action` at pause number `retry` (the other program lets go of its lock there).
    void atPause(int32_t retry, std::function<void()> action) {
        retry_.onPause([retry, action](int32_t current) {
            if (current == retry) {
                action();
            }
        });
    }
    // The retry pauses counted so far.
    int32_t pauses() const { return retry_.pauses(); }
    // Fixes the store's clock at the local time "YYYY-MM-DD HH:MM:SS".
    void setLocalTime(const std::string& localTime) { clock_.setLocal(localTime); }

    TempDir dir_;
    ScopedRetryRule retry_;
    ScopedClock clock_;
};

// A plain second connection to a database file, without busy handler, as another
// program holds it.
class OtherConnection {
  public:
    explicit OtherConnection(const std::string& path);
    ~OtherConnection();
    OtherConnection(const OtherConnection&) = delete;
    OtherConnection& operator=(const OtherConnection&) = delete;

    // Runs `sql`; a failure fails the test with SQLite's message.
    void exec(const std::string& sql);
    // Runs `sql` and returns SQLite's result code.
    int tryExec(const std::string& sql);
    // The first column of the first row of `sql` as text ("" when there is none).
    std::string text(const std::string& sql);
    int integer(const std::string& sql) { return std::stoi(text(sql)); }

  private:
    sqlite3* db_ = nullptr;
};

// The sqlite3 command-line program run as a child process on a database file, fed
// statements on its standard input.
class SqliteChild {
  public:
    explicit SqliteChild(const std::string& path);
    ~SqliteChild();
    SqliteChild(const SqliteChild&) = delete;
    SqliteChild& operator=(const SqliteChild&) = delete;

    // Sends `sql` followed by a marker query and waits until the child has answered it,
    // so every statement sent has run.
    void run(const std::string& sql);
    // Closes the child's input and waits for it to end; returns its exit status.
    int finish();

  private:
    PipedChild child_;
};

// The text of `sqlite3 <path> .schema`.
std::string schemaOf(const std::string& path);

}  // namespace QmsyTest
