#include "store/SqliteConnection.h"

#include <sqlite3.h>

#include "store/SqliteException.h"
#include "store/detail/ClockVfs.h"

namespace sqlitepp {

namespace {

// Process-wide settings, made once before SQLite's first use. A request reads a few pages of
// each of a few small files: every connection's page cache takes memory page by page as pages
// are read, without the bulk allocation of 20 pages that SQLite otherwise makes and touches
// whole on a connection's first read, which costs a short-lived process more than the reads.
void configureOnce() {
    static const bool configured =
        sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0) == SQLITE_OK;
    static_cast<void>(configured);
}

}  // namespace

void SqliteConnection::Closer::operator()(sqlite3* handle) const noexcept {
    sqlite3_close(handle);
}

SqliteConnection::~SqliteConnection() {
    close();
}

void SqliteConnection::open(const std::string& path) {
    close();
    configureOnce();
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                   Qmsy::DB::detail::clockVfsName());
    std::unique_ptr<sqlite3, Closer> opened(raw);
    if (rc != SQLITE_OK) {
        const std::string message = raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
        throw ConnectionException("SqliteConnection::open() : " + message);
    }
    handle_ = std::move(opened);
}

void SqliteConnection::close() noexcept {
    handle_.reset();
}

bool SqliteConnection::inTransaction() const noexcept {
    return handle_ != nullptr && sqlite3_get_autocommit(handle_.get()) == 0;
}

std::unique_ptr<SqliteStatement> SqliteConnection::createStatement(const std::string& sql) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v2(handle_.get(), sql.c_str(), -1, &raw, nullptr);
    SqliteStatement::Handle statement(raw);
    check(handle_.get(), rc, "SqliteConnection::createStatement()");
    return std::make_unique<SqliteStatement>(sql, std::move(statement), handle_.get());
}

bool SqliteConnection::hasTable(const std::string& schema, const std::string& table) {
    // Without a column name the call only looks the table up: SQLITE_ERROR with this message
    // says there is none.
    static const std::string ABSENT = "no such table column";
    const int rc =
        sqlite3_table_column_metadata(handle_.get(), schema.c_str(), table.c_str(), nullptr,
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
    if (rc == SQLITE_ERROR && std::string(sqlite3_errmsg(handle_.get())).rfind(ABSENT, 0) == 0) {
        return false;
    }
    check(handle_.get(), rc, "SqliteConnection::hasTable()");
    return true;
}

void SqliteConnection::executeStatement(const std::string& sql) {
    check(handle_.get(), sqlite3_exec(handle_.get(), sql.c_str(), nullptr, nullptr, nullptr),
          "SqliteConnection::executeStatement()");
}

}  // namespace sqlitepp
