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
    sqlite3_stmt* statement = nullptr;
    const int rc = sqlite3_prepare_v2(handle_.get(), sql.c_str(), -1, &statement, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(statement);
        throw QueryException(
            std::string("SqliteConnection::createStatement() : ") + sqlite3_errmsg(handle_.get()),
            rc);
    }
    return std::make_unique<SqliteStatement>(sql, statement, handle_.get());
}

void SqliteConnection::executeStatement(const std::string& sql) {
    char* error = nullptr;
    const int rc = sqlite3_exec(handle_.get(), sql.c_str(), nullptr, nullptr, &error);
    const std::unique_ptr<char, decltype(&sqlite3_free)> errorText(error, sqlite3_free);
    if (rc != SQLITE_OK) {
        throw QueryException(std::string("SqliteConnection::executeStatement() : ") +
                                 (error != nullptr ? error : ""),
                             rc);
    }
}

}  // namespace sqlitepp
