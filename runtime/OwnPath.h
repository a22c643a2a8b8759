// The path of the running program's own file.
#pragma once

#include <string>

namespace Qmsy {

// The running program's own path (symbolic links resolved), read from /proc/self/exe; false
// when it cannot be read whole.
bool readOwnPath(std::string& path);

}  // namespace Qmsy
