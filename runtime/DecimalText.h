// Whole decimal numbers read from texts (request parameters, settings, peers' replies), each
// reader named after the texts it accepts.
#pragma once

#include <cstdint>
#include <string>

namespace Qmsy {

// Accepts signed digits: all of `text` is an optional "+" or "-" and then one or more digits,
// nothing else (no blanks), within the 32-bit signed range. Otherwise false, leaving `value`
// alone and putting the reason ("not a number" or "out of range") into `failure`.
bool readSignedDigits(const std::string& text, int32_t& value, std::string& failure);

// Accepts what strtol reads in base 10 from all of `text`: leading white space, an optional
// sign and digits, nothing left over; values beyond 32 bits saturate. False, leaving `value`
// alone, for an empty text or one with anything left over.
bool readStrtolDecimal(const std::string& text, int32_t& value);

// The number readStrtolDecimal reads from `text`, or `fallback` when it reads none.
int32_t strtolDecimalOr(const std::string& text, int32_t fallback);

// `field` moved by `sign` (1 or -1) times the signed digits `text` (as readSignedDigits
// accepts them). Throws boost::bad_lexical_cast, leaving `field` alone, when `text` is not
// such a number or the sum leaves 32 bits.
void addSignedDigits(int32_t& field, int32_t sign, const std::string& text);

}  // namespace Qmsy
