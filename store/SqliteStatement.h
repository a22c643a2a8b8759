// One prepared SQLite statement.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace sqlitepp {

// Owns one prepared statement, finalized on destruction. Made by the data-access base
// (AbstractBaseDAO::createStatement) and owned by its caller for one operation; it must not
// outlive the connection that prepared it.
class SqliteStatement {
  public:
    struct Finalizer {
        void operator()(sqlite3_stmt* statement) const noexcept;
    };
    // A prepared statement, finalized when released.
    using Handle = std::unique_ptr<sqlite3_stmt, Finalizer>;

    // `database` is the preparing handle, not owned.
    SqliteStatement(std::string sql, Handle statement, sqlite3* database) noexcept;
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
    sqlite3_stmt* handle() const noexcept { return statement_.get(); }
    sqlite3* databaseHandle() const noexcept { return database_; }

  private:
    std::string sql_;
    Handle statement_;
    sqlite3* database_;
};

}  // namespace sqlitepp
