// What the pages do with the texts a form posts, and the byte checks of such texts.
#pragma once

#include <locale>
#include <string>

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/trim.hpp>

namespace Qmsy::CGI {

// The text without white space (the C locale's space class) at either end.
inline std::string trimmed(const std::string& text) {
    return boost::algorithm::trim_copy_if(text, boost::algorithm::is_space(std::locale::classic()));
}

// True when `text` holds a control byte (below 0x20, or 0x7F).
inline bool hasControlByte(const std::string& text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            return true;
        }
    }
    return false;
}

// Printable ASCII without the blank.
inline bool isVisibleAscii(char c) {
    return c > ' ' && c < 0x7F;
}

}  // namespace Qmsy::CGI
