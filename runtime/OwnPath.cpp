/*
 * Reads the running program's path from the /proc/self/exe link.
 */
#include "runtime/OwnPath.h"

#include <unistd.h>

#include <climits>

namespace Qmsy {

bool readOwnPath(std::string& path) {
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    // A length that fills the buffer may be cut short, so it counts as failure.
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer) {
        return false;
    }
    path.assign(buffer, static_cast<std::size_t>(length));
    return true;
}

}  // namespace Qmsy
