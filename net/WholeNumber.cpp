/*
 * Reads decimal whole numbers from text into 32-bit values: readWholeNumber saturates values that
 * do not fit, wholeNumberOr falls back to a default when the text is no number, and addWholeNumber
 * moves a field by a number and refuses any sum that leaves 32 bits.
 */
#include "net/WholeNumber.h"

#include <boost/lexical_cast.hpp>
#include <cstdlib>
#include <limits>

namespace Qmsy::Outbound {

bool readWholeNumber(const std::string& text, int32_t& value) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    // strtoll takes leading white space and a sign, and stops at the first byte that is not a
    // digit; `end` marks where it stopped.
    const long long number = std::strtoll(text.c_str(), &end, 10);
    // No digits at all (for example "  " or "-") leaves end at the start; anything after the
    // digits ("12 " or "12x") leaves a byte other than the terminator.
    if (end == text.c_str() || *end != '\0') {
        return false;
    }
    // Example: "99999999999" reads as 99999999999, above 2147483647, so value becomes 2147483647.
    if (number > std::numeric_limits<int32_t>::max()) {
        value = std::numeric_limits<int32_t>::max();
    } else if (number < std::numeric_limits<int32_t>::min()) {
        value = std::numeric_limits<int32_t>::min();
    } else {
        value = static_cast<int32_t>(number);
    }
    return true;
}

int32_t wholeNumberOr(const std::string& text, int32_t fallback) {
    int32_t value = fallback;
    readWholeNumber(text, value);
    return value;
}

void addWholeNumber(int32_t& field, int32_t sign, const std::string& text) {
    // The sum is taken in 64 bits, where two 32-bit values cannot overflow; for example field
    // 2147483000 with sign 1 and "1000" gives 2147484000, which the check below refuses while the
    // field is still unchanged.
    const int64_t moved = static_cast<int64_t>(field) +
                          sign * static_cast<int64_t>(boost::lexical_cast<int32_t>(text));
    if (moved > std::numeric_limits<int32_t>::max() ||
        moved < std::numeric_limits<int32_t>::min()) {
        boost::throw_exception(boost::bad_lexical_cast(typeid(std::string), typeid(int32_t)));
    }
    field = static_cast<int32_t>(moved);
}

}  // namespace Qmsy::Outbound
