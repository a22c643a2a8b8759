#include "store/SqliteException.h"

#include <utility>

namespace sqlitepp {

SqliteException::SqliteException(std::string message) noexcept : message_(std::move(message)) {}

const char* SqliteException::what() const noexcept {
    return message_.c_str();
}

QueryException::QueryException(std::string message, int code) noexcept
    : SqliteException(std::move(message)), code_(code) {}

}  // namespace sqlitepp
