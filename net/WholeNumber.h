// Whole decimal numbers read from settings and replies.
#pragma once

#include <cstdint>
#include <string>

namespace Qmsy::Net {

// Reads all of `text` as a base-10 integer the way strtol does (leading white space and a
// sign allowed, nothing left over); values beyond 32 bits are saturated. False, leaving
// `value` alone, for an empty text or one with anything left over.
bool readWholeNumber(const std::string& text, int32_t& value);

// The number readWholeNumber reads from `text`, or `fallback` when it reads none.
int32_t wholeNumberOr(const std::string& text, int32_t fallback);

}  // namespace Qmsy::Net
