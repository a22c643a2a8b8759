// The console's hold on one user's lock directory for the length of one change.
#pragma once

#include <cstdint>

namespace Qmsy::Service {

// Takes the user's lock through the user service of the global ServiceManager when built,
// and releases it when destroyed, also when the change made under it throws. A guard that
// did not take the lock releases nothing, so another holder's lock survives.
//
//     UserLockGuard guard(usersId, Qmsy::Service::UserService::LOCK_CONSOLE);
//     if (!guard.isAcquired()) { refuse the change }
//     ...the change...
class UserLockGuard {
  public:
    // Throws what UserService::tryLock throws (boost::filesystem::filesystem_error); no lock
    // is held then.
    UserLockGuard(int32_t usersId, int32_t kind);
    ~UserLockGuard() noexcept;
    UserLockGuard(const UserLockGuard&) = delete;
    UserLockGuard& operator=(const UserLockGuard&) = delete;

    bool isAcquired() const noexcept { return acquired_; }

  private:
    int32_t usersId_;
    int32_t kind_;
    bool acquired_ = false;
};

}  // namespace Qmsy::Service
