/*
 * Holds the single ServiceManager with its install root and process name.
 */
#include "store/ServiceManager.h"

namespace Qmsy::Service {

ServiceManager::ServiceManager() = default;

ServiceManager::~ServiceManager() = default;

ServiceManager& ServiceManager::getInstance() {
    // A function-local static: built on the first call, and the same object is returned
    // afterwards.
    static ServiceManager instance;
    return instance;
}

namespace {

// Builds the instance during static initialisation, before `main`.
[[maybe_unused]] ServiceManager& builtBeforeMain = ServiceManager::getInstance();

}  // namespace

void ServiceManager::setBase(const std::string& basePath, const std::string& processName) {
    // Static, so it writes through the global instance without needing one in hand.
    ServiceManager& instance = getInstance();
    instance.basePath_ = basePath;
    instance.processName_ = processName;
}

std::string ServiceManager::getBasePath() const {
    return basePath_;
}

std::string ServiceManager::getProcessName() const {
    return processName_;
}

}  // namespace Qmsy::Service
