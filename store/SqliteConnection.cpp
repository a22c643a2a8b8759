#include "store/SqliteConnection.h"

#include <sqlite3.h>

#include "store/SqliteException.h"
#include "store/detail/ClockVfs.h"

namespace sqlitepp {

void SqliteConnection::Closer::operator()(sqlite3* handle) const noexcept {
    sqlite3_close(handle);
}

SqliteConnection::~SqliteConnection() {
    close();
}

void SqliteConnection::open(const std::string& path) {
    close();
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

void SqliteConnection::executeStatement(const std::string& sql) {
    check(handle_.get(), sqlite3_exec(handle_.get(), sql.c_str(), nullptr, nullptr, nullptr),
          "SqliteConnection::executeStatement()");
}

}  // namespace sqlitepp
