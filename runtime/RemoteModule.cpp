#include "runtime/RemoteModule.h"

#include <dlfcn.h>

#include "runtime/Logger.h"
#include "runtime/OwnPath.h"

// Defined when the module's code is linked into the program.
extern "C" const Qmsy::Remote::Entry* qmsy_remote_entry() __attribute__((weak));

namespace Qmsy::Remote {

namespace {

constexpr char ENTRY_SYMBOL[] = "qmsy_remote_entry";

// The module file beside the running program's file (symbolic links resolved).
std::string modulePath() {
    std::string program;
    if (!readOwnPath(program)) {
        throw RemoteError("the program's own file cannot be read from /proc/self/exe.");
    }
    return program.substr(0, program.rfind('/') + 1) + MODULE_FILE;
}

const Entry& load() {
    if (qmsy_remote_entry != nullptr) {
        return *qmsy_remote_entry();
    }
    const std::string path = modulePath();
    Logger::debug("loading " + path);
    // Never closed: the module's objects may live until the process ends.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = ::dlerror();
        throw RemoteError("the module " + path +
                          " cannot be loaded: " + (reason != nullptr ? reason : "unknown reason"));
    }
    void* symbol = ::dlsym(handle, ENTRY_SYMBOL);
    if (symbol == nullptr) {
        throw RemoteError("the module " + path + " has no " + ENTRY_SYMBOL + ".");
    }
    return *reinterpret_cast<const Entry* (*)()>(symbol)();
}

}  // namespace

RemoteError::~RemoteError() = default;

const Entry& entry() {
    static const Entry& loaded = load();
    return loaded;
}

}  // namespace Qmsy::Remote
