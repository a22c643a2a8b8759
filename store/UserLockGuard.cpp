/*
 * Ties one user lock to a scope. The constructor asks the global user service for the lock and
 * remembers whether it was granted. The destructor releases it only in that case, and logs a
 * failure instead of throwing.
 */
#include "store/UserLockGuard.h"

#include <exception>

#include "runtime/Logger.h"
#include "store/ServiceManager.h"

namespace Qmsy::Service {

UserLockGuard::UserLockGuard(int32_t usersId, int32_t kind) : usersId_(usersId), kind_(kind) {
    acquired_ =
        Qmsy::Service::ServiceManager::getInstance().getUserService().tryLock(usersId_, kind_);
}

UserLockGuard::~UserLockGuard() noexcept {
    if (!acquired_) {
        return;
    }
    try {
        Qmsy::Service::ServiceManager::getInstance().getUserService().unlock(usersId_, kind_);
    } catch (const std::exception& e) {
        Logger::error("UserLockGuard::~UserLockGuard()", e.what());
    }
}

}  // namespace Qmsy::Service
