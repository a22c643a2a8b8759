// One SQLite database handle.
#pragma once

#include <memory>
#include <string>

#include "store/SqliteStatement.h"

struct sqlite3;

namespace sqlitepp {

// Owns one SQLite database handle, closed when the connection is closed or destroyed.
// No busy handler is installed: a lock held elsewhere is reported at once and the
// retry rule of the caller does the waiting.
class SqliteConnection {
  public:
    SqliteConnection() = default;
    virtual ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Opens (creating when missing) the database file at `path`, closing any handle held
    // before. Throws ConnectionException "SqliteConnection::open() : " + SQLite's message;
    // the connection is then closed.
    void open(const std::string& path);
    // Closes the handle when one is set. A transaction still open on it is discarded.
    void close() noexcept;
    bool isOpen() const noexcept { return handle_ != nullptr; }
    // The handle, null while closed; owned by the connection.
    sqlite3* handle() const noexcept { return handle_.get(); }
    // True while an explicit transaction is open on the handle.
    bool inTransaction() const noexcept;

    // One attempt to prepare the whole of `sql`. Throws QueryException
    // "SqliteConnection::createStatement() : " + SQLite's message, with its code.
    // REQUIRES: open.
    std::unique_ptr<SqliteStatement> createStatement(const std::string& sql);
    // One attempt to run `sql`. Throws QueryException "SqliteConnection::executeStatement() : "
    // + the error text SQLite gave, with its code. REQUIRES: open.
    void executeStatement(const std::string& sql);

  private:
    struct Closer {
        void operator()(sqlite3* handle) const noexcept;
    };
    std::unique_ptr<sqlite3, Closer> handle_;
};

}  // namespace sqlitepp
