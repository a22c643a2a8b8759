/*
 * Wraps a caller's change in a scoped user-lock guard; the throwing variant builds on the
 * non-throwing one and turns a refused lock into an exception.
 */
#include "console/UserLockChange.h"

#include "runtime/Exception.h"
#include "store/UserLockGuard.h"
#include "store/UserService.h"

namespace Qmsy::CGI {

bool tryChangeUnderUserLock(int32_t usersId, const std::function<void()>& change) {
    // The guard's scope spans change(), so the lock ends only when this function returns or
    // unwinds.
    const Service::UserLockGuard lock(usersId, Service::UserService::LOCK_CONSOLE);
    if (!lock.isAcquired()) {
        return false;
    }
    change();
    return true;
}

void changeUnderUserLock(int32_t usersId, const std::function<void()>& change,
                         const std::string& busyMessage) {
    if (!tryChangeUnderUserLock(usersId, change)) {
        throw Exception(busyMessage, 0);
    }
}

}  // namespace Qmsy::CGI
