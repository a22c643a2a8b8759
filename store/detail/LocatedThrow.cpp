/*
 * Throws UpdateException through boost::throw_exception, so the catch site can read the caller's
 * function, path and line as well as the message.
 */
#include "store/detail/LocatedThrow.h"

#include <boost/assert/source_location.hpp>
#include <boost/throw_exception.hpp>

#include "store/SqliteException.h"

namespace Qmsy::DB::detail {

void throwUpdateException(const std::string& message, const char* function, const char* sourcePath,
                          int line) {
    boost::throw_exception(
        UpdateException(message),
        boost::source_location(sourcePath, static_cast<unsigned>(line), function));
}

}  // namespace Qmsy::DB::detail
