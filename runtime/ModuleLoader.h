// Shared-object modules beside the running program, loaded on demand.
#pragma once

#include <stdexcept>
#include <string>

namespace Qmsy {

// A module that cannot be loaded or lacks the symbol asked for; what() names the module's
// path and the reason.
class ModuleError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
    ~ModuleError() override;
};

// The address of `symbol` in the module `fileName` in the directory of the running program's
// file (symbolic links resolved). The module is loaded with every reference bound at once and
// its own symbols kept to itself, and is never unloaded: what it made may live until the
// process ends. Loading a module already loaded finds the same one. Throws ModuleError when
// the program's own file cannot be read, the module cannot be loaded (with the loader's
// reason) or has no `symbol`.
void* findModuleSymbol(const std::string& fileName, const std::string& symbol);

}  // namespace Qmsy
