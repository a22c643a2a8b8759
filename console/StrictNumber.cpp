/*
 * Reads digits into a 64-bit magnitude and checks it against the limit after each digit, so the
 * range is checked before the value could overflow.
 */
#include "console/StrictNumber.h"

#include <limits>

namespace Qmsy::CGI {

bool readStrictInt(const std::string& text, int32_t& value, std::string& failure) {
    std::size_t at = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        at = 1;
    }
    // Covers the empty text and a sign with no digits.
    if (at == text.size()) {
        failure = "not a number";
        return false;
    }
    // The negative limit is one larger, so "-2147483648" reads but "2147483648" is out of range.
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
    value = static_cast<int32_t>(negative ? -magnitude : magnitude);
    return true;
}

}  // namespace Qmsy::CGI
