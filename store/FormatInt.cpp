#include "store/FormatInt.h"

#include <boost/format.hpp>

std::string formatInt(const std::string& pattern, int32_t value) {
    return (boost::format(pattern) % value).str();
}
