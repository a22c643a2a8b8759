/*
 * Wraps one pthread mutex, turning a nonzero result of init or lock into clx::system_error
 * carrying the call name and the result code.
 */
#include "store/clx/mutex.h"

#include "store/clx/system_error.h"

namespace clx {

mutex::mutex() {
    const int rc = pthread_mutex_init(&handle_, nullptr);
    if (rc != 0) {
        throw system_error("pthread_mutex_init", rc);
    }
}

mutex::~mutex() {
    pthread_mutex_destroy(&handle_);
}

void mutex::lock() {
    const int rc = pthread_mutex_lock(&handle_);
    if (rc != 0) {
        throw system_error("pthread_mutex_lock", rc);
    }
}

void mutex::unlock() noexcept {
    pthread_mutex_unlock(&handle_);
}

}  // namespace clx
