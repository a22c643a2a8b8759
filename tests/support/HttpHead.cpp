/*
 * Finds a field in an HTTP head by scanning each line that follows a CRLF, so the start line is
 * never taken for a field.
 */
#include "tests/support/HttpHead.h"

#include <strings.h>

namespace QmsyTest {

std::string headField(const std::string& head, const std::string& name) {
    for (std::string::size_type at = head.find("\r\n"); at != std::string::npos;
         at = head.find("\r\n", at + 2)) {
        // Each line runs to the next CRLF. On the last line find gives npos, and substr clamps the
        // huge length to the end of the head.
        const std::string line = head.substr(at + 2, head.find("\r\n", at + 2) - at - 2);
        // The character at the name's length must be the colon, so the name "Host" matches "host:
        // x" but not "Hostname: x".
        if (line.size() > name.size() && line[name.size()] == ':' &&
            strncasecmp(line.c_str(), name.c_str(), name.size()) == 0) {
            // Only spaces after the colon are skipped; "Host:" with nothing after it gives an
            // empty value.
            const std::string::size_type value = line.find_first_not_of(' ', name.size() + 1);
            return value == std::string::npos ? std::string() : line.substr(value);
        }
    }
    return std::string();
}

}  // namespace QmsyTest
