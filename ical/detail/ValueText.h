// Text rules shared by the value classes: decimal numbers and bytes that must not be written.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace iCal {
namespace detail {

// A decimal number as the INTEGER value reads it: leading white space and one
// sign accepted, reading stops at the first non-digit, no digits give 0, a number
// beyond the signed 32-bit range gives the nearest limit.
int32_t readDecimal(const std::string& text);

// True for the bytes a value text never writes: control characters other than TAB
// (0x00 to 0x08, 0x0A to 0x1F, 0x7F). CR and LF among them would end the line.
bool isUnwrittenControl(char c);

// Writes `text` without the bytes of isUnwrittenControl.
void writeWithoutControls(std::ostream& os, const std::string& text);

}  // namespace detail
}  // namespace iCal
