// A scoped lock on a mutex.
#pragma once

namespace clx {

// Locks the mutex on construction and unlocks it on destruction; the mutex is not owned
// and must outlive the lock. Construction throws what Mutex::lock throws.
template <class Mutex>
class unique_lock {
  public:
    explicit unique_lock(Mutex& mutex) : mutex_(mutex) { mutex_.lock(); }
    virtual ~unique_lock() { mutex_.unlock(); }
    unique_lock(const unique_lock&) = delete;
    unique_lock& operator=(const unique_lock&) = delete;

  private:
    Mutex& mutex_;
};

}  // namespace clx
