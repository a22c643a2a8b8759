// A CGI program of the tests, laid beside the console under lighttpd: the console's start-up
// and answer around one change of a user made under the user's lock, answered with the pages'
// JSON status answer. The time-out tests have the web server end it while the database is
// held.
//
//   ?user=ID&calendar=C        the calendar id of users id ID set to C
#include <iostream>
#include <string>

#include "console/CGI.h"
#include "console/PageOutput.h"
#include "console/UserLockChange.h"
#include "runtime/Exception.h"
#include "runtime/Termination.h"
#include "store/ServiceManager.h"
#include "store/User.h"
#include "store/UserService.h"

namespace {

Qmsy::Service::UserService& userService() {
    return Qmsy::Service::ServiceManager::getInstance().getUserService();
}

void setCalendar(const Qmsy::CGI::CgiRequest& request) {
    const int32_t usersId = std::stoi(request.getGetParam("user"));
    Qmsy::CGI::changeUnderUserLock(usersId, [&] {
        const auto account = userService().findUser(usersId);
        account->setCalendarId(request.getGetParam("calendar"));
        userService().saveUser(*account);
    });
}

}  // namespace

int main(int argc, char** argv) {
    Qmsy::Termination::install();
    Qmsy::CGI::CGI cgi;
    if (!cgi.initialize(argc > 0 ? argv[0] : "")) {
        return 1;
    }
    cgi.answer(
        [&cgi] {
            const Qmsy::CGI::CgiRequest& request = cgi.getRequest();
            std::string message;
            try {
                setCalendar(request);
            } catch (const Qmsy::Exception& e) {
                message = e.message();
            }
            cgi.getResponse().addHeader(Qmsy::CGI::jsonContentType());
            cgi.getResponse().setBody(Qmsy::CGI::jsonStatus(message));
        },
        std::cout);
    return 0;
}
