/*
 * Counts substring matches and measures line lengths with plain find loops.
 */
#include "tests/support/TextCount.h"

#include <algorithm>

namespace QmsyTest {

size_t occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    // Searching again from at + 1 counts overlaps, so "aa" in "aaa" gives 2; an empty part matches
    // at every position, text.size() + 1 times.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

size_t longestLine(const std::string& text) {
    size_t longest = 0;
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        // A final line feed starts no empty line, so "ab", a line feed, then "cde" gives 3.
        longest = std::max(longest, end - start);
        start = end + 1;
    }
    return longest;
}

}  // namespace QmsyTest
