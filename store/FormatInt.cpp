/*
 * Fills the pattern through boost::format; its argument-count exceptions pass to the caller.
 */
#include "store/FormatInt.h"

#include <boost/format.hpp>

namespace Qmsy {

std::string formatInt(const std::string& pattern, int32_t value) {
    return (boost::format(pattern) % value).str();
}

}  // namespace Qmsy
