// Conversion between UTF-8 and MS932 (Microsoft's Shift_JIS, Windows code page 932).
#pragma once

#include <string>

namespace Qmsy {

// The UTF-8 text in MS932 as Windows code page 932 maps it, best-fit characters included
// (WAVE DASH, MINUS SIGN, CENT SIGN and the like take their JIS forms). The input is read up
// to its first NUL byte; characters without an MS932 form become the substitution character
// (0xFC 0xFC). Never throws.
std::string toMs932(const std::string& utf8);

// The MS932 text in UTF-8, read up to its first NUL byte; a byte sequence that is not MS932
// becomes a substitution character. Never throws.
std::string fromMs932(const std::string& ms932);

}  // namespace Qmsy
