// Helper of the lock-directory tests: an install root whose paths are too long for a lock
// subdirectory.
#pragma once

#include <climits>
#include <cstdint>
#include <filesystem>
#include <string>

#include "store/ServiceManager.h"

namespace QmsyTest {

// Sets, under `base`, an install root on which the lock directory of users id 1 can be
// created but not its subdirectory "A" or "B": its path is PATH_MAX - 2 bytes long.
inline std::string setRootWithLongestLockPath(const std::string& base) {
    const std::string lockTail = "/qmsy/data/users/1.lock";
    std::string root = base;
    int64_t missing =
        static_cast<int64_t>(PATH_MAX - 2) - static_cast<int64_t>(base.size() + lockTail.size());
    while (missing > 202) {
        root += "/" + std::string(200, 'p');
        missing -= 201;
    }
    root += "/" + std::string(static_cast<size_t>(missing - 1), 'q');
    std::filesystem::create_directories(root);
    Qmsy::Service::ServiceManager::setBase(root, "zezoda.did");
    return root;
}

}  // namespace QmsyTest
