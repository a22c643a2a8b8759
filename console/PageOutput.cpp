/*
 * Builds the fixed header lines and JSON status texts. jsonString converts MS932 to Unicode,
 * escapes the text, then converts it back.
 */
#include "console/PageOutput.h"

#include "runtime/JsonText.h"
#include "runtime/Ms932.h"

namespace Qmsy::CGI {

std::string htmlContentType() {
    return "Content-Type: text/html; charset=Shift_JIS";
}

std::string jsonContentType() {
    return "Content-Type: application/json; charset=Shift-JIS";
}

std::string redirectHeader(const std::string& location) {
    // Three lines joined by line feeds. For example, "zezoda.did?p=am" gives Status, then
    // Location: zezoda.did?p=am, then the HTML content type.
    return "Status: 303 See Other\nLocation: " + location + "\n" + htmlContentType();
}

std::string jsonStatus(const std::string& message) {
    return message.empty() ? jsonSuccess() : jsonError(message);
}

std::string jsonError(const std::string& message) {
    return "{\"status\":\"error\",\"message\":" + jsonString(message) + "}";
}

std::string jsonString(const std::string& text) {
    return "\"" + toMs932(escapeJsonText(fromMs932(text))) + "\"";
}

std::string jsonSuccess() {
    return "{\"status\":\"success\"}";
}

std::string getCgiName() {
    return CGI_NAME;
}

}  // namespace Qmsy::CGI
