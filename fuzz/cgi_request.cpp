// Fuzz target: parsing a CGI request. The input's first four lines are REQUEST_METHOD,
// QUERY_STRING, HTTP_COOKIE and CONTENT_LENGTH (a missing line leaves its variable unset); the
// rest is standard input, the form body. The request is parsed as the program parses it, then
// read by the request-level checks of the controller (page code, login fields, groupware
// cookies). Parsing promises not to throw; the body length is checked against strtol's
// reading and the cap.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>

#include "console/CGI.h"
#include "console/CgiRequest.h"

namespace {

using Qmsy::CGI::CgiRequest;

constexpr const char* VARIABLES[] = {"REQUEST_METHOD", "QUERY_STRING", "HTTP_COOKIE",
                                     "CONTENT_LENGTH"};

// Takes the next line of `input` from `position` on into `line`; false when none is left.
bool nextLine(const std::string& input, std::size_t& position, std::string& line) {
    if (position > input.size()) {
        return false;
    }
    const std::size_t end = input.find('\n', position);
    if (end == std::string::npos) {
        line = input.substr(position);
        position = input.size() + 1;
    } else {
        line = input.substr(position, end - position);
        position = end + 1;
    }
    return true;
}

// CONTENT_LENGTH as strtol reads it, clamped to 32 bits: the reading the parser must agree
// with.
int32_t strtolLength(const std::string& text) {
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > std::numeric_limits<int32_t>::max()) {
        return std::numeric_limits<int32_t>::max();
    }
    if (value < std::numeric_limits<int32_t>::min()) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

void check(bool holds) {
    if (!holds) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::size_t position = 0;
    std::string length;
    for (const char* name : VARIABLES) {
        std::string line;
        if (nextLine(input, position, line)) {
            ::setenv(name, line.c_str(), 1);
        } else {
            ::unsetenv(name);
        }
        if (std::string(name) == "CONTENT_LENGTH") {
            length = line;
        }
    }
    const char* value = std::getenv("CONTENT_LENGTH");
    const std::string announced = value != nullptr ? value : "";
    std::istringstream body(position < input.size() ? input.substr(position) : std::string());

    Qmsy::CGI::CGI cgi;
    CgiRequest& request = cgi.getRequest();
    request.parse(body);

    check(CgiRequest::parseContentLength(announced) == strtolLength(announced));
    check(CgiRequest::parseContentLength(length) == strtolLength(length));
    check(request.isBodyTooLarge() ==
          (request.isPost() && strtolLength(announced) > CgiRequest::MAX_BODY_LENGTH));
    if (!request.isPost()) {
        check(request.getPostParams().empty());
    }
    const std::string decoded = CgiRequest::urlDecode(input);
    check(decoded.size() <= input.size());

    cgi.pickupPageParam();
    std::string message;
    cgi.checkPostLoginParams(message);
    cgi.checkGetLoginParams(message);
    cgi.checkGroupwareCookies();
    request.getCookie("sync_session");
    return 0;
}
