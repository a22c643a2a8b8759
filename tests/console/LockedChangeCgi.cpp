// A CGI program of the tests, laid beside the console under lighttpd: the console's start-up
// and answer around one change made under a user's lock (the calendar id of users id "user"
// set to "calendar", from the query), so that a test can have the web server end it while
// the database is held.
#include <iostream>
#include <string>

#include "console/CGI.h"
#include "console/PageOutput.h"
#include "console/UserLockChange.h"
#include "runtime/Termination.h"
#include "store/ServiceManager.h"
#include "store/User.h"
#include "store/UserService.h"

int main(int argc, char** argv) {
    Termination::install();
    Qmsy::CGI::CGI cgi;
    if (!cgi.initialize(argc > 0 ? argv[0] : "")) {
        return 1;
    }
    cgi.answer(
        [&cgi] {
            const Qmsy::CGI::CgiRequest& request = cgi.getRequest();
            const int32_t usersId = std::stoi(request.getGetParam("user"));
            auto& users = Qmsy::Service::ServiceManager::getInstance().getUserService();
            Qmsy::CGI::changeUnderUserLock(usersId, [&] {
                const auto account = users.findUser(usersId);
                account->setCalendarId(request.getGetParam("calendar"));
                users.saveUser(*account);
            });
            cgi.getResponse().addHeader(Qmsy::CGI::htmlContentType());
            cgi.getResponse().setBody("saved");
        },
        std::cout);
    return 0;
}
