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
    // One attempt to learn whether the database `schema` ("main" or an attached file's name)
    // holds a table (not a view) named `table`, by the schema as the connection has read it:
    // read now when it has not been read yet, as the first statement on the file would, and
    // no statement is prepared. A schema read earlier may miss a table made since by another
    // connection. Throws QueryException "SqliteConnection::hasTable() : " + SQLite's message,
    // with its code, when the schema cannot be read. REQUIRES: open.
    bool hasTable(const std::string& schema, const std::string& table);

  private:
    struct Closer {
        void operator()(sqlite3* handle) const noexcept;
    };
    std::unique_ptr<sqlite3, Closer> handle_;
};

}  // namespace sqlitepp
