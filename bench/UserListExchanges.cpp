// The groupware exchanges of one administrator's user-list page, alone: run as the console is
// run (CGI environment with the session cookie, the install root from argv[0]), it loads the
// session and makes the page's three directory calls (user count, one page of users, the group
// tree) through the same client, then prints one header block. Timed beside the page itself by
// run-user-list.sh.
#include <cstdio>
#include <iostream>
#include <memory>

#include "console/CGI.h"
#include "console/CgiAPIClient.h"
#include "console/LoginUser.h"

int main(int /*argc*/, char** argv) {
    Qmsy::CGI::CGI cgi;
    if (!cgi.initialize(argv[0])) {
        return 1;
    }
    cgi.getLoginUser().loadSession(cgi.getRequest());
    const std::shared_ptr<Qmsy::CGI::CgiAPIClient> client = Qmsy::CGI::createCgiAPIClient();
    client->setAccountFromLogin(cgi.getLoginUser());
    const int count = client->getUsersCount("all");
    const auto users = client->getUsers("all", 0, 50);
    const auto groups = client->getGroups();
    std::fputs("Content-Type: text/html; charset=Shift_JIS\n\n", stdout);
    std::cout << count << " " << users.size() << " " << groups.size() << "\n";
    return 0;
}
