// One prepared SQLite statement.
#pragma once

#include <cstdint>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace sqlitepp {

// Owns one prepared statement, finalized on destruction. Made by the data-access base
// (AbstractBaseDAO::createStatement) and owned by its caller for one operation; it must not
// outlive the connection that prepared it.
class SqliteStatement {
  public:
    // Takes ownership of `statement`; `database` is the preparing handle, not owned.
    SqliteStatement(std::string sql, sqlite3_stmt* statement, sqlite3* database) noexcept;
    virtual ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Binds to parameter `index` + 1 (indexes count from 0). Throws QueryException
    // "SqliteStatement::checkResult() : " + SQLite's message when SQLite refuses.
    void bindInt(int index, int32_t value);
    // Binds the text up to its first NUL byte; SQLite keeps its own copy.
    void bindText(int index, const std::string& text);
    // Nothing for 0 (SQLITE_OK); any other code throws QueryException
    // "SqliteStatement::checkResult() : " + SQLite's message, with that code.
    void checkResult(int code) const;

    // One step of a write statement: 0, SQLITE_ROW and SQLITE_DONE succeed; any other
    // result throws as checkResult does. Returns the result code.
    int step();

    const std::string& sql() const noexcept { return sql_; }
    sqlite3_stmt* handle() const noexcept { return statement_; }
    sqlite3* databaseHandle() const noexcept { return database_; }

  private:
    std::string sql_;
    sqlite3_stmt* statement_;
    sqlite3* database_;
};

}  // namespace sqlitepp
