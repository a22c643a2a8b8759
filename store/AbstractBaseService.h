// Base of the services: the mutex that serialises a service's operations.
#pragma once

#include "store/clx/mutex.h"
#include "store/clx/unique_lock.h"

namespace Qmsy::Service {

// A service's locking operation declares, as its first step,
//     clx::unique_lock<clx::mutex> lock(mutex());
// and so holds the mutex until it returns or throws. The mutex is not recursive: a locking
// operation must not call another locking operation of the same service.
class AbstractBaseService {
  public:
    // Throws clx::system_error "pthread_mutex_init".
    AbstractBaseService() = default;
    virtual ~AbstractBaseService() = default;
    AbstractBaseService(const AbstractBaseService&) = delete;
    AbstractBaseService& operator=(const AbstractBaseService&) = delete;

  protected:
    clx::mutex& mutex() noexcept { return mutex_; }

  private:
    clx::mutex mutex_;
};

}  // namespace Qmsy::Service
