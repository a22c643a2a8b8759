// Whole decimal numbers read from settings and replies.
#pragma once

#include <cstdint>
#include <string>

namespace Qmsy::API::detail {

// Reads all of `text` as a base-10 integer the way strtol does (leading white space and a
// sign allowed, nothing left over); values beyond 32 bits are saturated. False, leaving
// `value` alone, for an empty text or one with anything left over.
bool readWholeNumber(const std::string& text, int32_t& value);

}  // namespace Qmsy::API::detail
