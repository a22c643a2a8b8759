#include "console/Messages.h"

namespace Qmsy::CGI::Message {

// The MS932 bytes as they stand; sizeof keeps any byte the literal holds.
#define QMSY_MESSAGE(name, readable, ms932) const std::string name(ms932, sizeof(ms932) - 1);
#include "console/MessageTexts.inc"
#undef QMSY_MESSAGE

std::string fillText(const std::string& format, const std::string& text) {
    std::string filled = format;
    const std::size_t at = filled.find("%s");
    if (at != std::string::npos) {
        filled.replace(at, 2, text);
    }
    return filled;
}

}  // namespace Qmsy::CGI::Message
