// One user-information exchange with the groupware, as the calendar settings pages make it
// on every request: the client built from the install tree's settings, the stored session of
// a logged-in user, one call. Arguments: install root, session id, session token, groupware
// user number. Prints the user's name; exit status 1 when the call fails.
#include <cstdio>
#include <string>

#include "client/tamber/HvTAPIClient.h"
#include "client/tamber/entity/HvTUser.h"
#include "runtime/Exception.h"
#include "store/ServiceManager.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fputs("usage: user_info_exchange ROOT SESSION_ID SESSION_TOKEN HV_USER_ID\n", stderr);
        return 2;
    }
    Qmsy::Service::ServiceManager::setBase(argv[1], "zezoda.did");
    Qmsy::Entity::HvTUser user;
    user.setRssId(argv[2]);
    user.setSToken(argv[3]);
    try {
        Qmsy::API::HvTAPIClient client;
        const Qmsy::Entity::HvTUser info = client.getUserInfo(user, std::stoi(argv[4]));
        std::printf("%s\n", info.getName().c_str());
    } catch (const Qmsy::Exception& e) {
        std::fprintf(stderr, "%s\n", e.message().c_str());
        return 1;
    }
    return 0;
}
