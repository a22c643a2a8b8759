// Counting a text's appearances in test output, and measuring its lines.
#pragma once

#include <cstddef>
#include <string>

namespace QmsyTest {

// How often `part` occurs in `text`, overlapping occurrences included.
size_t occurrences(const std::string& text, const std::string& part);

// The length in bytes of the longest line of `text` (lines end with a line feed, which is not
// counted); 0 for the empty text.
size_t longestLine(const std::string& text);

}  // namespace QmsyTest
