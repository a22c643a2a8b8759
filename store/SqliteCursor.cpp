/*
 * Steps a prepared statement whose handles it borrows, counting rows and flagging the end. Columns
 * are read by index, checked against the column count fixed at construction.
 */
#include "store/SqliteCursor.h"

#include <sqlite3.h>

#include "store/RetryRule.h"
#include "store/SqliteException.h"
#include "store/SqliteStatement.h"

namespace sqlitepp {

namespace {

// SQLITE_RANGE: the code of a column index outside the result.
constexpr int COLUMN_OUT_OF_RANGE = 25;

}  // namespace

SqliteCursor::SqliteCursor(const SqliteStatement& statement) noexcept
    : columnCount_(sqlite3_column_count(statement.handle())),
      database_(statement.databaseHandle()),
      statement_(statement.handle()) {}

bool SqliteCursor::next() {
    if (stepped_) {
        return stepOnce();
    }
    // Only the first step goes through RetryRule. stepped_ is set after it returns, so if that
    // step throws, the next call is retried again.
    const bool row = RetryRule::run([this] { return stepOnce(); });
    stepped_ = true;
    return row;
}

bool SqliteCursor::stepOnce() {
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) {
        ++rowCount_;
        return true;
    }
    if (rc == SQLITE_DONE) {
        end_ = true;
        return false;
    }
    // Any other code goes to check, which raises QueryException with SQLite's message.
    check(database_, rc, "SqliteCursor::checkResult()");
    return false;
}

int SqliteCursor::getInt(int column) const {
    if (column < 0 || column >= columnCount_) {
        throw QueryException("getInt", COLUMN_OUT_OF_RANGE);
    }
    return sqlite3_column_int(statement_, column);
}

std::string SqliteCursor::getString(int column) const {
    if (column < 0 || column >= columnCount_) {
        throw QueryException("getString", COLUMN_OUT_OF_RANGE);
    }
    const unsigned char* text = sqlite3_column_text(statement_, column);
    if (text == nullptr) {
        return std::string();
    }
    // The length comes from sqlite3_column_bytes, so text containing zero bytes is kept whole
    // instead of being cut at the first one.
    return std::string(reinterpret_cast<const char*>(text),
                       static_cast<size_t>(sqlite3_column_bytes(statement_, column)));
}

}  // namespace sqlitepp
