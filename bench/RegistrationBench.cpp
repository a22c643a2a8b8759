// The console's own part of an administrator's first login: registering N groupware users
// (users rows and each new user's files) under a fresh install root.
//   registration_bench <install root (an existing directory)> <N>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/RegistrationArgs.h"
#include "client/tamber/entity/HvTUser.h"
#include "console/UserStatusManager.h"

int main(int argc, char** argv) {
    const int count = QmsyBench::registrationArgs(argc, argv);
    std::vector<Qmsy::Entity::HvTUser> users(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        users[static_cast<size_t>(i)].setId(std::to_string(i + 1));
        users[static_cast<size_t>(i)].setName("user " + std::to_string(i + 1));
    }
    Qmsy::CGI::UserStatusManager manager;
    manager.registerUsers(users);
    return manager.getUsers().size() == users.size() ? 0 : 1;
}
