/*
 * Finds a symbol in a shared object placed beside the running program. The program's resolved path
 * supplies the directory, dlopen loads the module and dlsym looks up the name, and each failure
 * becomes a ModuleError.
 */
#include "runtime/ModuleLoader.h"

#include <dlfcn.h>

#include "runtime/Logger.h"
#include "runtime/OwnPath.h"

namespace Qmsy {

namespace {

// The file `fileName` beside the running program's file.
std::string besideProgram(const std::string& fileName) {
    std::string program;
    if (!readOwnPath(program)) {
        throw ModuleError("the program's own file cannot be read from /proc/self/exe.");
    }
    // The rfind plus one keeps the trailing slash; with no slash, npos plus one wraps to 0, so the
    // bare file name is returned.
    return program.substr(0, program.rfind('/') + 1) + fileName;
}

}  // namespace

ModuleError::~ModuleError() = default;

void* findModuleSymbol(const std::string& fileName, const std::string& symbol) {
    const std::string path = besideProgram(fileName);
    Logger::debug("loading " + path);
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = ::dlerror();
        throw ModuleError("the module " + path +
                          " cannot be loaded: " + (reason != nullptr ? reason : "unknown reason"));
    }
    void* address = ::dlsym(handle, symbol.c_str());
    if (address == nullptr) {
        throw ModuleError("the module " + path + " has no " + symbol + ".");
    }
    return address;
}

}  // namespace Qmsy
