#include "client/tamber/detail/Utf8Excerpt.h"

#include <algorithm>

namespace Qmsy::API::detail {

namespace {

// The length of the character that `byte` leads; 0 for a byte that leads none.
std::size_t characterLength(unsigned char byte) {
    if (byte <= 0x7F) {
        return 1;
    }
    if (byte >= 0xC2 && byte <= 0xDF) {
        return 2;
    }
    if (byte >= 0xE0 && byte <= 0xEF) {
        return 3;
    }
    if (byte >= 0xF0 && byte <= 0xF7) {
        return 4;
    }
    if (byte >= 0xF8 && byte <= 0xFB) {
        return 5;
    }
    if (byte >= 0xFC && byte <= 0xFD) {
        return 6;
    }
    return 0;
}

}  // namespace

std::string utf8Excerpt(const std::string& text, std::size_t count) {
    std::size_t at = 0;
    std::size_t counted = 0;
    while (at < text.size() && counted < count) {
        const std::size_t length = characterLength(static_cast<unsigned char>(text[at]));
        if (length == 0) {
            ++at;
            continue;
        }
        at = std::min(at + length, text.size());
        ++counted;
    }
    // A text without a further character stays whole, stray bytes at its end included.
    for (std::size_t rest = at; rest < text.size(); ++rest) {
        if (characterLength(static_cast<unsigned char>(text[rest])) != 0) {
            return text.substr(0, at);
        }
    }
    return text;
}

}  // namespace Qmsy::API::detail
