// Conversion between UTF-8 and MS932 (Microsoft's Shift_JIS).
#pragma once

#include <string>

// The UTF-8 text in MS932. The input is read up to its first NUL byte;
// characters without an MS932 form become the converter's substitution
// character. Never throws.
std::string toMs932(const std::string& utf8);

// The MS932 text in UTF-8, read and substituted the same way. Never throws.
std::string fromMs932(const std::string& ms932);
