// The start of a UTF-8 text, counted in characters.
#pragma once

#include <cstddef>
#include <string>

namespace Qmsy::API::detail {

// `text` cut just behind its `count`-th character, counted from the lead bytes: 0x00-0x7F
// one byte, 0xC2-0xDF two, 0xE0-0xEF three, 0xF0-0xF7 four, 0xF8-0xFB five, 0xFC-0xFD six;
// any other byte is stepped over and not counted. A character cut by the text's end ends
// the excerpt there; a text of `count` characters or fewer comes back whole (stray bytes
// included).
std::string utf8Excerpt(const std::string& text, std::size_t count);

}  // namespace Qmsy::API::detail
