#include "store/SqliteStatement.h"

#include <sqlite3.h>

#include <utility>

#include "store/SqliteException.h"

namespace sqlitepp {

SqliteStatement::SqliteStatement(std::string sql, sqlite3_stmt* statement,
                                 sqlite3* database) noexcept
    : sql_(std::move(sql)), statement_(statement), database_(database) {}

SqliteStatement::~SqliteStatement() {
    if (statement_ != nullptr) {
        sqlite3_finalize(statement_);
    }
}

void SqliteStatement::bindInt(int index, int32_t value) {
    checkResult(sqlite3_bind_int(statement_, index + 1, value));
}

void SqliteStatement::bindText(int index, const std::string& text) {
    checkResult(sqlite3_bind_text(statement_, index + 1, text.c_str(), -1, SQLITE_TRANSIENT));
}

void SqliteStatement::checkResult(int code) const {
    if (code != SQLITE_OK) {
        throw QueryException(
            std::string("SqliteStatement::checkResult() : ") + sqlite3_errmsg(database_), code);
    }
}

int SqliteStatement::step() {
    const int rc = sqlite3_step(statement_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        checkResult(rc);
    }
    return rc;
}

}  // namespace sqlitepp
