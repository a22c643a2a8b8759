/*
 * Turns decimal text into 32-bit integers in three independent ways. readSignedDigits scans digits
 * itself and checks the range after each one. readStrtolDecimal uses strtoll and saturates.
 * addSignedDigits parses with boost::lexical_cast and sums in 64 bits. No state is shared;
 * strtolDecimalOr depends on readStrtolDecimal leaving `value` untouched when it fails.
 */
#include "runtime/DecimalText.h"

#include <boost/lexical_cast.hpp>
#include <cstdlib>
#include <limits>

namespace Qmsy {

bool readSignedDigits(const std::string& text, int32_t& value, std::string& failure) {
    std::size_t at = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        at = 1;
    }
    if (at == text.size()) {
        failure = "not a number";
        return false;
    }
    // The limit is 2147483648 for a negative text and 2147483647 otherwise, so "-2147483648" is
    // accepted while "2147483648" fails as out of range. Checking after every digit keeps
    // `magnitude` far below int64 overflow.
    const int64_t limit = negative ? -static_cast<int64_t>(std::numeric_limits<int32_t>::min())
                                   : std::numeric_limits<int32_t>::max();
    int64_t magnitude = 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c < '0' || c > '9') {
            failure = "not a number";
            return false;
        }
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > limit) {
            failure = "out of range";
            return false;
        }
    }
    // Negating in 64 bits first lets the one magnitude with no positive 32-bit twin, 2147483648,
    // become INT32_MIN.
    value = static_cast<int32_t>(negative ? -magnitude : magnitude);
    return true;
}

bool readStrtolDecimal(const std::string& text, int32_t& value) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    const long long number = std::strtoll(text.c_str(), &end, 10);
    // An unchanged end means no digits were read (as for "" after blanks, or a lone "+"); a
    // non-null end means text is left over, as in "12x" or "12 ".
    if (end == text.c_str() || *end != '\0') {
        return false;
    }
    // Out-of-range numbers clamp rather than fail: "99999999999" gives 2147483647.
    if (number > std::numeric_limits<int32_t>::max()) {
        value = std::numeric_limits<int32_t>::max();
    } else if (number < std::numeric_limits<int32_t>::min()) {
        value = std::numeric_limits<int32_t>::min();
    } else {
        value = static_cast<int32_t>(number);
    }
    return true;
}

int32_t strtolDecimalOr(const std::string& text, int32_t fallback) {
    int32_t value = fallback;
    readStrtolDecimal(text, value);
    return value;
}

void addSignedDigits(int32_t& field, int32_t sign, const std::string& text) {
    // The sum is taken in 64 bits so that, say, field 2147483647 with sign 1 and "1" gives
    // 2147483648, which is caught and thrown instead of wrapping; a non-numeric text throws from
    // lexical_cast before `field` is touched.
    const int64_t moved = static_cast<int64_t>(field) +
                          sign * static_cast<int64_t>(boost::lexical_cast<int32_t>(text));
    if (moved > std::numeric_limits<int32_t>::max() ||
        moved < std::numeric_limits<int32_t>::min()) {
        boost::throw_exception(boost::bad_lexical_cast(typeid(std::string), typeid(int32_t)));
    }
    field = static_cast<int32_t>(moved);
}

}  // namespace Qmsy
