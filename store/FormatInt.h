// One number written into a printf-style pattern.
#pragma once

#include <cstdint>
#include <string>

namespace Qmsy {

// `pattern` with its one directive ("%d", "USERSID[%d] ") filled with `value`.
// Throws boost::io::too_many_args when the pattern has no directive and
// boost::io::too_few_args when it has more than one.
std::string formatInt(const std::string& pattern, int32_t value);

}  // namespace Qmsy
