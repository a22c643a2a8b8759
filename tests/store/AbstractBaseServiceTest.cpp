#include "store/AbstractBaseService.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "store/clx/system_error.h"

namespace {

// A service whose operation reports whether its mutex is held while it runs.
class ProbeService : public Qmsy::Service::AbstractBaseService {
  public:
    bool heldDuring(bool fail) {
        clx::unique_lock<clx::mutex> lock(mutex());
        const bool held = isHeld();
        if (fail) {
            throw std::runtime_error("operation failed");
        }
        return held;
    }

    bool isHeld() {
        const int rc = pthread_mutex_trylock(mutex().native_handle());
        if (rc == 0) {
            pthread_mutex_unlock(mutex().native_handle());
        }
        return rc == EBUSY;
    }
};

TEST(AbstractBaseServiceTest, OperationHoldsTheMutexUntilItReturnsOrThrows) {
    ProbeService service;
    EXPECT_FALSE(service.isHeld());
    EXPECT_TRUE(service.heldDuring(false));
    EXPECT_FALSE(service.isHeld());
    EXPECT_THROW(service.heldDuring(true), std::runtime_error);
    EXPECT_FALSE(service.isHeld());
}

TEST(SystemErrorTest, WhatNamesTheCallAndDescribeAddsTheSystemText) {
    const clx::system_error error("pthread_mutex_lock", EINVAL);
    EXPECT_STREQ("pthread_mutex_lock", error.what());
    EXPECT_EQ(EINVAL, error.errorNumber());
    EXPECT_EQ(std::string("pthread_mutex_lock: ") + std::strerror(EINVAL), error.describe());
    EXPECT_EQ("pthread_mutex_lock: Invalid argument", error.describe());
    const std::runtime_error& base = error;
    EXPECT_STREQ("pthread_mutex_lock", base.what());
}

}  // namespace
