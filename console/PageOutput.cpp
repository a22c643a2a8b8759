#include "console/PageOutput.h"

#include <cstdio>

#include "runtime/Ms932.h"

namespace Qmsy::CGI {

namespace {

// A JSON string body for UTF-8 text. Control characters and the characters that could end
// a surrounding script or markup are written as \u escapes; the rest stays as it is.
std::string escapeJson(const std::string& utf8) {
    std::string escaped;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                escaped += "\\\"";
                break;
            case '\\':
                escaped += "\\\\";
                break;
            case '\n':
                escaped += "\\n";
                break;
            case '\r':
                escaped += "\\r";
                break;
            case '\t':
                escaped += "\\t";
                break;
            case '<':
            case '>':
            case '&':
            case '\'':
                escaped += "\\u00";
                escaped += "0123456789abcdef"[byte >> 4];
                escaped += "0123456789abcdef"[byte & 0xF];
                break;
            default:
                if (byte < 0x20 || byte == 0x7F) {
                    char buffer[8];
                    std::snprintf(buffer, sizeof buffer, "\\u%04x", byte);
                    escaped += buffer;
                } else {
                    escaped += c;
                }
        }
    }
    return escaped;
}

}  // namespace

std::string htmlContentType() {
    return "Content-Type: text/html; charset=Shift_JIS";
}

std::string jsonContentType() {
    return "Content-Type: application/json; charset=Shift-JIS";
}

std::string jsonStatus(const std::string& message) {
    return message.empty() ? jsonSuccess() : jsonError(message);
}

std::string jsonError(const std::string& message) {
    return "{\"status\":\"error\",\"message\":\"" + toMs932(escapeJson(fromMs932(message))) + "\"}";
}

std::string jsonSuccess() {
    return "{\"status\":\"success\"}";
}

std::string getCgiName() {
    return CGI_NAME;
}

}  // namespace Qmsy::CGI
