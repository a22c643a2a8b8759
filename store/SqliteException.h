// The data layer's exceptions: the SQLite wrapper's family and the refusals of the data-access
// classes.
#pragma once

#include <exception>
#include <string>

struct sqlite3;

namespace sqlitepp {

// Base of every failure of the data layer; `what` returns the message.
class SqliteException : public std::exception {
  public:
    explicit SqliteException(std::string message) noexcept;
    ~SqliteException() override = default;
    const char* what() const noexcept override;
    const std::string& message() const noexcept { return message_; }

  private:
    std::string message_;
};

// A database file could not be opened.
class ConnectionException : public SqliteException {
  public:
    using SqliteException::SqliteException;
};

// A prepare, exec, bind, step or column access failed. `code` is the SQLite
// result code of the failed call (25, SQLITE_RANGE, for a column outside the result).
class QueryException : public SqliteException {
  public:
    QueryException(std::string message, int code) noexcept;
    int code() const noexcept { return code_; }

  private:
    int code_;
};

// The one place where SQLite's result codes become exceptions: nothing for SQLITE_OK; any
// other `code` throws QueryException "<where> : " + the message SQLite holds for `database`,
// with that code.
void check(sqlite3* database, int code, const char* where);

}  // namespace sqlitepp

namespace Qmsy::DB {

// A finder refused its argument or met more rows than it expects.
class SelectException : public sqlitepp::SqliteException {
  public:
    using SqliteException::SqliteException;
};

// An insert, update or remove refused its argument.
class UpdateException : public sqlitepp::SqliteException {
  public:
    using SqliteException::SqliteException;
};

}  // namespace Qmsy::DB
