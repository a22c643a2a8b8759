// Helpers of the lock-directory tests: an install root whose paths are too long for a lock
// subdirectory, and a lock directory that cannot be removed.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Puts below the directory `dir` a chain of directories deeper than a path can name, made
// level by level, so that removing `dir` by paths fails. rm walks the tree by file
// descriptors and so can remove it.
inline void makeUnremovable(const std::string& dir) {
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    const std::string name(200, 'd');
    for (int level = 0; level < 25; ++level) {
        ASSERT_EQ(0, mkdirat(fd, name.c_str(), 0755));
        const int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        close(fd);
        ASSERT_GE(next, 0);
        fd = next;
    }
    close(fd);
}

}  // namespace QmsyTest
