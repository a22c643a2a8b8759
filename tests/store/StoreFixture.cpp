/*
 * Implements the store fixtures: a temporary install root per test and a second SQLite connection
 * that reports failures through gtest instead of throwing. It also drives a sqlite3 command-line
 * child through a pipe.
 */
#include "tests/store/StoreFixture.h"

#include <sqlite3.h>

#include <stdexcept>

#include "store/ServiceManager.h"

namespace QmsyTest {

void StoreTest::SetUp() {
    Qmsy::Service::ServiceManager::setBase(dir_.path(), "zezoda.did");
}

OtherConnection::OtherConnection(const std::string& path) {
    // sqlite3_open normally returns a handle even on failure, which lets sqlite3_errmsg describe
    // the error.
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << path << ": " << sqlite3_errmsg(db_);
    }
}

OtherConnection::~OtherConnection() {
    // Runs even when opening failed; sqlite3_close accepts a null handle.
    sqlite3_close(db_);
}

void OtherConnection::exec(const std::string& sql) {
    EXPECT_EQ(SQLITE_OK, tryExec(sql)) << sql << ": " << sqlite3_errmsg(db_);
}

int OtherConnection::tryExec(const std::string& sql) {
    return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
}

std::string OtherConnection::text(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    std::string result;
    // A prepare error, a missing row or a NULL first column all give empty text, and integer()
    // then throws from std::stoi.
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
    } else if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0)) {
        result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    }
    // sqlite3_finalize accepts a null statement, so this also runs after a failed prepare.
    sqlite3_finalize(statement);
    return result;
}

// -bail makes sqlite3 stop at the first failing statement, so run sees the child end before the
// marker appears.
SqliteChild::SqliteChild(const std::string& path) : child_({"sqlite3", "-bail", path}) {}

SqliteChild::~SqliteChild() = default;

void SqliteChild::run(const std::string& sql) {
    if (!child_.write(sql + "\nSELECT 'ready';\n")) {
        throw std::runtime_error("write to sqlite3 failed");
    }
    std::string answer;
    // The marker's output arrives only after every statement sent ahead of it has finished.
    if (!child_.readUntil("ready\n", answer)) {
        throw std::runtime_error("sqlite3 ended early: " + answer);
    }
}

int SqliteChild::finish() {
    return child_.finish();
}

std::string schemaOf(const std::string& path) {
    return runChild({"sqlite3", path, ".schema"}).output;
}

}  // namespace QmsyTest
