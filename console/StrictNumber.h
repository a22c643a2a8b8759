// Whole numbers read strictly from request parameters and settings.
#pragma once

#include <cstdint>
#include <string>

namespace Qmsy::CGI {

// Reads all of `text` as a base-10 32-bit signed number: an optional "+" or "-", then one or
// more digits and nothing else (no blanks). False, leaving `value` alone and putting the
// reason ("not a number" or "out of range") into `failure`, for anything else (an empty
// text too) and for a number beyond the 32-bit range.
bool readStrictInt(const std::string& text, int32_t& value, std::string& failure);

}  // namespace Qmsy::CGI
