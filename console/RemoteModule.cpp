#include "console/RemoteModule.h"

#include "runtime/Logger.h"
#include "runtime/ModuleLoader.h"
#include "store/LockFailureReporter.h"

// Defined when the module's code is linked into the program.
extern "C" const Qmsy::Remote::Entry* qmsy_remote_entry() __attribute__((weak));

namespace Qmsy::Remote {

RemoteError::~RemoteError() = default;

}  // namespace Qmsy::Remote

namespace Qmsy::CGI {

namespace {

const Remote::Entry& load() {
    if (qmsy_remote_entry != nullptr) {
        return *qmsy_remote_entry();
    }
    void* symbol = nullptr;
    try {
        symbol = findModuleSymbol(Remote::MODULE_FILE, Remote::ENTRY_SYMBOL);
    } catch (const ModuleError& e) {
        throw Remote::RemoteError(e.what());
    }
    return *reinterpret_cast<const Remote::Entry* (*)()>(symbol)();
}

// Poco's logging of the module, on standard error.
class ModuleLockFailureLog : public Service::LockFailureReporter {
  public:
    void report(const std::string& source, const std::string& text) const override {
        try {
            remoteEntry().logLockFailure(source, text);
        } catch (const Remote::RemoteError& e) {
            Logger::error(source + " lock directory", e.what());
        }
    }
};

// Registered for as long as it lives: until the process ends.
struct Registration {
    Registration() { Service::setLockFailureReporter(&log); }
    ~Registration() { Service::setLockFailureReporter(nullptr); }
    ModuleLockFailureLog log;
};

}  // namespace

const Remote::Entry& remoteEntry() {
    static const Remote::Entry& loaded = load();
    return loaded;
}

void installLockFailureLog() {
    static const Registration registration;
}

}  // namespace Qmsy::CGI
