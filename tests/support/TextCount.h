// Counting a text's appearances in test output.
#pragma once

#include <cstddef>
#include <string>

namespace QmsyTest {

// How often `part` occurs in `text`, overlapping occurrences included.
size_t occurrences(const std::string& text, const std::string& part);

}  // namespace QmsyTest
