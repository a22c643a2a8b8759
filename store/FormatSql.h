// printf-style formatting through SQLite's own formatter.
#pragma once

#include <string>

namespace Qmsy {

// The text sqlite3_vmprintf makes of `format` and the arguments (SQLite's conversions,
// %q among them, are available). Only for numbers the program itself holds, such as row
// ids: values from outside are bound to placeholders, never formatted into statement text.
// Throws sqlitepp::SqliteException "A malloc() failed" when SQLite cannot allocate.
std::string formatSql(const char* format, ...);

}  // namespace Qmsy
