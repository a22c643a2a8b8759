#include "runtime/UriMask.h"

#include <algorithm>

namespace Qmsy {

namespace {

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Whether `text` is a scheme: a letter, then letters, digits, "+", "-" or ".".
bool isScheme(const std::string& text) {
    return !text.empty() && isAsciiLetter(text[0]) &&
           std::all_of(text.begin(), text.end(), [](char c) {
               return isAsciiLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
                      c == '.';
           });
}

// Where the authority of `uri` starts: after "://" when it ends a scheme before the first "@"
// and "/", else 0.
std::size_t authorityStart(const std::string& uri) {
    const std::size_t scheme = uri.find("://");
    if (scheme == std::string::npos || scheme > uri.find_first_of("@/") ||
        !isScheme(uri.substr(0, scheme))) {
        return 0;
    }
    return scheme + 3;
}

}  // namespace

std::string maskUserInfo(const std::string& uri, const std::string& mask) {
    const std::size_t authority = authorityStart(uri);
    const std::size_t at = uri.rfind('@');
    if (at == std::string::npos || at < authority) {
        return uri;
    }
    return uri.substr(0, authority) + mask + uri.substr(at);
}

}  // namespace Qmsy
