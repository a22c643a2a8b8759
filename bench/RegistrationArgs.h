// The arguments of the registration benchmark and its floor.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "store/ServiceManager.h"

namespace QmsyBench {

// Reads "<install root (an existing directory)> <users>", sets the install root and returns
// the number of users; prints the usage and ends the program with status 2 when they are
// missing.
inline int registrationArgs(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <install root> <users>\n", argv[0]);
        std::exit(2);
    }
    Qmsy::Service::ServiceManager::setBase(argv[1], "zezoda.did");
    return std::atoi(argv[2]);
}

}  // namespace QmsyBench
