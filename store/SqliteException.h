// The data layer's exceptions: the SQLite wrapper's family and the refusals of the data-access
// classes.
#pragma once

#include <exception>
#include <string>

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
