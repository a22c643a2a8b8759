/*
 * Forwards calls on one prepared statement to SQLite and passes each result code through check, so
 * a refusal surfaces as a QueryException carrying checkResult's name and the connection's message.
 */
#include "store/SqliteStatement.h"

#include <sqlite3.h>

#include <utility>

#include "store/SqliteException.h"

namespace sqlitepp {

void SqliteStatement::Finalizer::operator()(sqlite3_stmt* statement) const noexcept {
    sqlite3_finalize(statement);
}

SqliteStatement::SqliteStatement(std::string sql, Handle statement, sqlite3* database) noexcept
    : sql_(std::move(sql)), statement_(std::move(statement)), database_(database) {}

SqliteStatement::~SqliteStatement() = default;

void SqliteStatement::bindInt(int index, int32_t value) {
    checkResult(sqlite3_bind_int(handle(), index + 1, value));
}

void SqliteStatement::bindText(int index, const std::string& text) {
    checkResult(sqlite3_bind_text(handle(), index + 1, text.c_str(), -1, SQLITE_TRANSIENT));
}

void SqliteStatement::checkResult(int code) const {
    check(database_, code, "SqliteStatement::checkResult()");
}

int SqliteStatement::step() {
    const int rc = sqlite3_step(handle());
    // SQLITE_ROW and SQLITE_DONE are not SQLITE_OK, so they are let through here; checkResult
    // would throw for them.
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        checkResult(rc);
    }
    return rc;
}

}  // namespace sqlitepp
