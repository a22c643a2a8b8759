// The services' mutex: one POSIX mutex with default attributes (not recursive).
#pragma once

#include <pthread.h>

namespace clx {

class mutex {
  public:
    // Throws clx::system_error "pthread_mutex_init".
    mutex();
    virtual ~mutex();
    mutex(const mutex&) = delete;
    mutex& operator=(const mutex&) = delete;

    // Throws clx::system_error "pthread_mutex_lock"; the mutex is then not held.
    // REQUIRES: not held by the caller.
    void lock();
    // REQUIRES: held by the caller.
    void unlock() noexcept;
    // For tests only.
    pthread_mutex_t* native_handle() noexcept { return &handle_; }

  private:
    pthread_mutex_t handle_;
};

}  // namespace clx
