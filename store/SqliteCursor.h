// Stepping through the rows of a prepared query.
#pragma once

#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace sqlitepp {

class SqliteStatement;

// Reads the rows of one statement. Made by AbstractBaseDAO::openCursor and owned by its
// caller; it holds the statement's handles without owning them, so it must be destroyed
// before the statement.
class SqliteCursor {
  public:
    explicit SqliteCursor(const SqliteStatement& statement) noexcept;
    virtual ~SqliteCursor() = default;
    SqliteCursor(const SqliteCursor&) = delete;
    SqliteCursor& operator=(const SqliteCursor&) = delete;

    // Steps once: true with a row, false at the end of the rows. A failure throws
    // QueryException "SqliteCursor::checkResult() : " + SQLite's message. Only the first
    // step waits for a lock held elsewhere (under RetryRule); later steps are not retried.
    bool next();
    // The column's value for 0 <= column < getColumnCount(); otherwise QueryException
    // "getInt" with code 25.
    int getInt(int column) const;
    // The column's text, empty for NULL; otherwise as getInt, with "getString".
    std::string getString(int column) const;

    bool isEnd() const noexcept { return end_; }
    // For tests only.
    int getRowCount() const noexcept { return rowCount_; }
    int getColumnCount() const noexcept { return columnCount_; }

  private:
    bool stepOnce();

    bool end_ = false;
    bool stepped_ = false;
    int rowCount_ = 0;
    int columnCount_;
    sqlite3* database_;
    sqlite3_stmt* statement_;
};

}  // namespace sqlitepp
