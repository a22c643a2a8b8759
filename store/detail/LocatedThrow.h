// Raising the data-access classes' refusals together with where they were raised.
#pragma once

#include <boost/current_function.hpp>
#include <string>

namespace Qmsy::DB::detail {

// Throws Qmsy::DB::UpdateException that is also a boost::exception carrying the
// function signature, `sourcePath` (the class's path, as in "jrv/src/UsersDAO") and the line.
[[noreturn]] void throwUpdateException(const std::string& message, const char* function,
                                       const char* sourcePath, int line);

}  // namespace Qmsy::DB::detail

// Raises Qmsy::DB::UpdateException located in the calling function.
#define QMSY_THROW_UPDATE_EXCEPTION(message, sourcePath)                                      \
    ::Qmsy::DB::detail::throwUpdateException((message), BOOST_CURRENT_FUNCTION, (sourcePath), \
                                             __LINE__)
