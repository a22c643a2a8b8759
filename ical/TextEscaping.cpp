/*
 * Writes and reads back the backslash escapes of iCalendar TEXT values in one pass each: writing
 * escapes CR, LF, ';', ',' and '\\', and reading undoes them.
 */
#include "ical/TextEscaping.h"

namespace iCal {

void writeEscapedText(std::ostream& os, const std::string& text) {
    for (const char c : text) {
        switch (c) {
            case '\r':
                os << "\\r";
                break;
            case '\n':
                os << "\\n";
                break;
            case ';':
            case ',':
            case '\\':
                os << '\\' << c;
                break;
            default:
                os << c;
                break;
        }
    }
}

std::string unescapeText(const std::string& text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            result += text[i];
            continue;
        }
        // A backslash at the very end has no byte to escape and is dropped.
        if (++i == text.size()) {
            break;
        }
        switch (text[i]) {
            case 'n':
            case 'N':
                result += '\n';
                break;
            case 'r':
                result += '\r';
                break;
            // Every other escaped byte, ',', ';' and '\\' included, is kept as it is, without its
            // backslash.
            default:
                result += text[i];
                break;
        }
    }
    return result;
}

}  // namespace iCal
