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

std::string jsonStatus(const std::string& message) {
    return message.empty() ? jsonSuccess() : jsonError(message);
}

std::string jsonError(const std::string& message) {
    return "{\"status\":\"error\",\"message\":\"" + toMs932(escapeJsonText(fromMs932(message))) +
           "\"}";
}

std::string jsonSuccess() {
    return "{\"status\":\"success\"}";
}

std::string getCgiName() {
    return CGI_NAME;
}

}  // namespace Qmsy::CGI
