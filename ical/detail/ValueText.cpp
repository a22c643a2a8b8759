/*
 * Reads INTEGER text as a clamped 32-bit number and writes value text without its control bytes;
 * writeWithoutControls uses isUnwrittenControl to pick which bytes to skip.
 */
#include "ical/detail/ValueText.h"

#include <limits>

namespace iCal {
namespace detail {

int32_t readDecimal(const std::string& text) {
    std::size_t i = 0;
    // White space here is the space and the bytes TAB to CR (0x09 to 0x0D).
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulated as a magnitude up to one past the largest one the result can take.
    const int64_t limit = static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1;
    int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        // Capping at 2147483648 keeps the int64 from overflowing however many digits follow.
        if (magnitude > limit) {
            magnitude = limit;
        }
    }
    if (negative) {
        // The cap negated is exactly INT32_MIN, so "-99999999999" gives -2147483648.
        return static_cast<int32_t>(-magnitude);
    }
    // Only the positive side can reach the cap without fitting, so "2147483648" gives 2147483647.
    return magnitude >= limit ? std::numeric_limits<int32_t>::max()
                              : static_cast<int32_t>(magnitude);
}

bool isUnwrittenControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && byte != '\t') || byte == 0x7F;
}

void writeWithoutControls(std::ostream& os, const std::string& text) {
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isUnwrittenControl(text[i])) {
            // Writes the run before the skipped byte and restarts after it, so "a\nb" is written
            // as "a" and then "b".
            os.write(text.data() + from, static_cast<std::streamsize>(i - from));
            from = i + 1;
        }
    }
    os.write(text.data() + from, static_cast<std::streamsize>(text.size() - from));
}

}  // namespace detail
}  // namespace iCal
