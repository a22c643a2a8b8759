/*
 * Keeps one SQLite connection per object, points it at a database file, opens it on first use and
 * makes sure the derived class's table and indexes exist in that file. open and openForWrite
 * re-point the object through switchTo and then openHandle; getConnection opens on demand, and
 * every statement helper goes through getConnection and RetryRule. tableChecked_ covers the
 * current file, while checkedPaths_ covers every file this object has checked, so returning to
 * such a file skips the check. A failed open clears the path, so getConnection throws until the
 * next open.
 */
#include "store/jrv/src/AbstractBaseDAO.h"

#include <sqlite3.h>

#include <utility>

#include "runtime/Logger.h"
#include "store/RetryRule.h"
#include "store/SqliteException.h"
#include "store/WriteTransaction.h"

namespace Qmsy::DB {

using sqlitepp::RetryRule;
using sqlitepp::SqliteConnection;
using sqlitepp::SqliteCursor;
using sqlitepp::SqliteStatement;

AbstractBaseDAO::AbstractBaseDAO(std::string path) : dbPath_(std::move(path)) {}

void AbstractBaseDAO::open(const std::string& path) {
    // An empty path leaves everything as it was, including a connection that is already open.
    if (path.empty()) {
        return;
    }
    if (path == dbPath_) {
        ensureTable();
        return;
    }
    Logger::trace("AbstractBaseDAO::open()");
    Logger::debug("AbstractBaseDAO::open()", path);
    // switchTo runs first so that openHandle opens the new path; closing the old handle also drops
    // any transaction left open on it.
    switchTo(path);
    openHandle();
}

void AbstractBaseDAO::openForWrite(const std::string& path) {
    if (path.empty() || path == dbPath_) {
        return;
    }
    Logger::debug("AbstractBaseDAO::openForWrite()", path);
    switchTo(path);
    // The table stays unchecked, so tableChecked_ stays false until createTableInTransaction calls
    // markChecked.
    openHandle(false);
}

void AbstractBaseDAO::switchTo(const std::string& path) {
    connection_.close();
    // The flag describes the old file, so it is reset. checkedPaths_ is kept so that ensureTable
    // can skip a file this object has seen before.
    tableChecked_ = false;
    dbPath_ = path;
}

SqliteConnection& AbstractBaseDAO::getConnection() {
    if (!connection_.isOpen()) {
        // The path is empty after default construction or after a failed openHandle.
        if (dbPath_.empty()) {
            throw sqlitepp::ConnectionException("SqliteConnection::open() : no database file");
        }
        openHandle();
    }
    return connection_;
}

void AbstractBaseDAO::openHandle(bool checkTable) {
    try {
        // The handle is opened before ensureTable runs, so the getConnection calls inside the
        // table check find it open and do not open it again.
        connection_.open(dbPath_);
        if (checkTable) {
            ensureTable();
        }
    } catch (const sqlitepp::SqliteException& e) {
        Logger::error(e.what(), dbPath_.c_str(), 0);
        connection_.close();
        // Clearing the path keeps the object from holding a file whose table state is unknown; the
        // bare throw passes on the original exception type.
        dbPath_.clear();
        throw;
    }
}

std::unique_ptr<SqliteStatement> AbstractBaseDAO::createStatement(const std::string& sql) {
    SqliteConnection& connection = getConnection();
    return RetryRule::run([&] { return connection.createStatement(sql); });
}

void AbstractBaseDAO::executeStatement(const std::string& sql) {
    SqliteConnection& connection = getConnection();
    RetryRule::run([&] { connection.executeStatement(sql); });
}

void AbstractBaseDAO::execute(SqliteStatement& statement) {
    RetryRule::run([&] { statement.step(); });
}

std::unique_ptr<SqliteCursor> AbstractBaseDAO::openCursor(SqliteStatement& statement) {
    return std::make_unique<SqliteCursor>(statement);
}

void AbstractBaseDAO::beginTransaction() {
    executeStatement("BEGIN IMMEDIATE TRANSACTION");
}

void AbstractBaseDAO::endTransaction() {
    executeStatement("END TRANSACTION");
}

void AbstractBaseDAO::commitTransaction() {
    executeStatement("COMMIT TRANSACTION");
}

void AbstractBaseDAO::rollbackTransaction() {
    executeStatement("ROLLBACK TRANSACTION");
}

void AbstractBaseDAO::abandonTransaction() noexcept {
    if (!connection_.inTransaction()) {
        return;
    }
    // The rollback may undo the table's creation: the next open checks again.
    tableChecked_ = false;
    checkedPaths_.erase(dbPath_);
    // The C API reports failure only through its return code, so nothing can throw out of this
    // noexcept method.
    const int rc =
        sqlite3_exec(connection_.handle(), "ROLLBACK TRANSACTION", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        Logger::error("AbstractBaseDAO::abandonTransaction() : rollback failed, closing",
                      sqlite3_errmsg(connection_.handle()), rc);
        connection_.close();
    }
}

void AbstractBaseDAO::ensureTable() {
    if (tableChecked_) {
        return;
    }
    // This object checked the file before it was re-pointed, so even the schema read is skipped.
    if (checkedPaths_.count(dbPath_) != 0) {
        tableChecked_ = true;
        return;
    }
    createTableIfMissing();
    // Reached even when the table already existed, so a file whose table another program made
    // still gets its indexes.
    markChecked();
}

void AbstractBaseDAO::markChecked() {
    // An empty schema targets the main file. Index failures are only logged, so the file is always
    // marked afterwards.
    createIndexes("");
    tableChecked_ = true;
    checkedPaths_.insert(dbPath_);
}

void AbstractBaseDAO::createIndexes(const std::string& schema) {
    for (const std::string& sql : createIndexSql(schema)) {
        try {
            executeStatement(sql);
        } catch (const sqlitepp::QueryException& e) {
            Logger::warn("AbstractBaseDAO::createIndexes() : index not made, reading without it",
                         e.what(), e.code());
        }
    }
}

bool AbstractBaseDAO::tableExists(const std::string& name, const std::string& schema) {
    // The schema is plain text. For example, "aux." gives "aux.sqlite_master"; only the table name
    // is bound.
    return countsRows(
        "SELECT count(*) FROM " + schema + "sqlite_master WHERE type='table' AND name=?", {name});
}

void AbstractBaseDAO::createTableIfMissing() {
    // The schema as the connection has read it, without a statement: the read every file's
    // first statement makes. A table another program made after that read is missed here and
    // found by the check under the write lock.
    SqliteConnection& connection = getConnection();
    if (RetryRule::run([&] { return connection.hasTable("main", tableName()); })) {
        return;
    }
    Logger::debug("AbstractBaseDAO::createTableIfMissing()", tableName());
    WriteTransaction transaction(*this);
    // Another program may have created it between the check and the write lock.
    createTable();
    transaction.end();
}

void AbstractBaseDAO::createTableInTransaction() {
    createTable();
    // If the caller's transaction later rolls back, abandonTransaction clears both marks again.
    markChecked();
}

void AbstractBaseDAO::createTable() {
    // This check goes through a statement, so it sees the schema as it stands under the caller's
    // lock.
    if (!tableExists(tableName())) {
        executeStatement(createTableSql());
    }
}

bool AbstractBaseDAO::exists(const std::string& table, const std::string& condition,
                             const std::vector<std::string>& texts) {
    // The table and condition are concatenated into the SQL; only texts are bound.
    return countsRows("SELECT count(*) FROM " + table + " WHERE " + condition, texts);
}

bool AbstractBaseDAO::countsRows(const std::string& sql, const std::vector<std::string>& texts) {
    const std::unique_ptr<SqliteStatement> statement = createStatement(sql);
    for (size_t i = 0; i < texts.size(); ++i) {
        // Bind indices count from 0, as every binder in these classes does.
        statement->bindText(static_cast<int>(i), texts[i]);
    }
    const std::unique_ptr<SqliteCursor> cursor = openCursor(*statement);
    while (cursor->next()) {
        // count(*) yields one row, so the loop returns on that row's value.
        if (cursor->getInt(0) > 0) {
            return true;
        }
    }
    return false;
}

std::string AbstractBaseDAO::quoteList(const std::vector<std::string>& texts) {
    std::string placeholders;
    for (size_t i = 0; i < texts.size(); ++i) {
        // Three texts give "?,?,?"; no texts give an empty string.
        placeholders += i == 0 ? "?" : ",?";
    }
    return placeholders;
}

}  // namespace Qmsy::DB
