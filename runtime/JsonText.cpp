/*
 * Escapes text byte by byte into a JSON string body, reserving the input's size since most bytes
 * pass through unchanged.
 */
#include "runtime/JsonText.h"

namespace Qmsy {

namespace {

constexpr char HEX_DIGITS[] = "0123456789abcdef";

}  // namespace

std::string escapeJsonText(const std::string& utf8) {
    std::string escaped;
    escaped.reserve(utf8.size());
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            escaped += '\\';
            escaped += c;
        } else if (byte < 0x20 || byte == 0x7F || c == '<' || c == '>' || c == '&' || c == '\'') {
            escaped += "\\u00";
            escaped += HEX_DIGITS[byte >> 4];
            escaped += HEX_DIGITS[byte & 0xF];
        } else {
            escaped += c;
        }
    }
    return escaped;
}

}  // namespace Qmsy
