// Reads content lines and writes them back, for the comparison with python3-icalendar.
// Each input line is one content line in hexadecimal; each output line is "-" when the
// line does not read, else the written text in hexadecimal, the text written after
// reading that text again (or "-"), and the value's type code.
#include <iostream>
#include <sstream>
#include <string>

#include "ical/CICalendarProperty.h"

namespace {

std::string fromHex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return bytes;
}

std::string toHex(const std::string& bytes) {
    static const char DIGITS[] = "0123456789abcdef";
    std::string hex;
    for (const char c : bytes) {
        hex += DIGITS[static_cast<unsigned char>(c) >> 4];
        hex += DIGITS[static_cast<unsigned char>(c) & 0x0F];
    }
    return hex;
}

// The content line of written text: folds (CR LF and one space) and the line end removed.
std::string unfold(const std::string& text) {
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 3, "\r\n ") == 0) {
            i += 2;
        } else if (text.compare(i, 2, "\r\n") == 0) {
            break;
        } else {
            line += text[i];
        }
    }
    return line;
}

}  // namespace

int main() {
    std::string hex;
    while (std::getline(std::cin, hex)) {
        iCal::CICalendarProperty property;
        if (!property.parse(fromHex(hex))) {
            std::cout << "-\n";
            continue;
        }
        std::ostringstream first;
        property.generate(first);
        iCal::CICalendarProperty again;
        std::ostringstream second;
        const bool readsAgain = again.parse(unfold(first.str()));
        if (readsAgain) {
            again.generate(second);
        }
        std::cout << toHex(first.str()) << ' ' << (readsAgain ? toHex(second.str()) : "-") << ' '
                  << property.getValue()->getType() << '\n';
    }
    return 0;
}
