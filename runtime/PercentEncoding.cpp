/*
 * Percent-encodes a byte string one byte at a time, keeping the RFC 3986 unreserved characters and
 * any the caller adds.
 */
#include "runtime/PercentEncoding.h"

namespace Qmsy {

std::string percentEncoded(const std::string& value, const std::string& alsoKept) {
    static const char DIGITS[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
                                (byte >= 'a' && byte <= 'z') || byte == '-' || byte == '.' ||
                                byte == '_' || byte == '~';
        // The byte != 0 test keeps a NUL encoded, whatever alsoKept holds.
        if (unreserved || (byte != 0 && alsoKept.find(c) != std::string::npos)) {
            encoded += c;
        } else {
            encoded += '%';
            // The high nibble comes first, then the low one, so byte 0xE3 gives "%E3".
            encoded += DIGITS[byte >> 4];
            encoded += DIGITS[byte & 0x0F];
        }
    }
    return encoded;
}

}  // namespace Qmsy
