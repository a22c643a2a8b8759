/*
 * Wraps sqlite3_vmprintf in a std::string, with a unique_ptr freeing SQLite's buffer on every
 * path.
 */
#include "store/FormatSql.h"

#include <sqlite3.h>

#include <cstdarg>
#include <memory>

#include "store/SqliteException.h"

namespace Qmsy {

std::string formatSql(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    char* raw = sqlite3_vmprintf(format, arguments);
    // The argument list is ended at once, since only the call above reads it.
    va_end(arguments);
    const std::unique_ptr<char, decltype(&sqlite3_free)> text(raw, sqlite3_free);
    if (!text) {
        throw sqlitepp::SqliteException("A malloc() failed");
    }
    return std::string(text.get());
}

}  // namespace Qmsy
