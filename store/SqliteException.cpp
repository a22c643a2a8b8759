/*
 * Builds the data layer's exceptions around a held message, and turns SQLite result codes into
 * QueryException.
 */
#include "store/SqliteException.h"

#include <sqlite3.h>

#include <utility>

namespace sqlitepp {

SqliteException::SqliteException(std::string message) noexcept : message_(std::move(message)) {}

const char* SqliteException::what() const noexcept {
    return message_.c_str();
}

QueryException::QueryException(std::string message, int code) noexcept
    : SqliteException(std::move(message)), code_(code) {}

void check(sqlite3* database, int code, const char* where) {
    if (code != SQLITE_OK) {
        // sqlite3_errmsg reads the latest error of `database`, so check has to run before another
        // call on that connection replaces the message.
        throw QueryException(std::string(where) + " : " + sqlite3_errmsg(database), code);
    }
}

}  // namespace sqlitepp
