// Whole decimal numbers read from settings and replies.
#pragma once

#include <cstdint>
#include <string>

namespace Qmsy::Outbound {

// Reads all of `text` as a base-10 integer the way strtol does (leading white space and a
// sign allowed, nothing left over); values beyond 32 bits are saturated. False, leaving
// `value` alone, for an empty text or one with anything left over.
bool readWholeNumber(const std::string& text, int32_t& value);

// The number readWholeNumber reads from `text`, or `fallback` when it reads none.
int32_t wholeNumberOr(const std::string& text, int32_t fallback);

// `field` moved by `sign` (1 or -1) times the whole number `text`. Throws
// boost::bad_lexical_cast, leaving `field` alone, when `text` is not a whole number of 32 bits
// or the sum leaves 32 bits.
void addWholeNumber(int32_t& field, int32_t sign, const std::string& text);

}  // namespace Qmsy::Outbound
