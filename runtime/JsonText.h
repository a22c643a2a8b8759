// Escaping text for the inside of a JSON string that may stand in a page.
#pragma once

#include <string>

namespace Qmsy {

// `utf8` as the body of a JSON string (no surrounding quotes): backslash and double quote get a
// backslash; control characters and the characters that could end a surrounding script or markup
// ("<", ">", "&", "'") are written as \u00XX escapes. Bytes of 0x80 and above stay as they are,
// so the result is UTF-8 when the input is; convert to MS932 afterwards, never before, so that a
// 0x5C trail byte is not taken for a backslash.
std::string escapeJsonText(const std::string& utf8);

}  // namespace Qmsy
