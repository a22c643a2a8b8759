#include "runtime/UriMask.h"

namespace Qmsy {

std::string maskUserInfo(const std::string& uri, const std::string& mask) {
    const std::size_t scheme = uri.find("://");
    const std::size_t authority = scheme == std::string::npos ? 0 : scheme + 3;
    const std::size_t at = uri.rfind('@');
    if (at == std::string::npos || at < authority) {
        return uri;
    }
    return uri.substr(0, authority) + mask + uri.substr(at);
}

}  // namespace Qmsy
