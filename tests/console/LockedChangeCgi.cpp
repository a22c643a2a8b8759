// A CGI program of the tests, laid beside the console under lighttpd: the console's start-up
// and answer around one change of a user made under the user's lock, answered with the pages'
// JSON status answer. The time-out tests have the web server end it while the database is
// held; the soak runs it beside the console's pages.
//
//   ?user=ID&calendar=C        the calendar id of users id ID set to C
//   ?do=switch&hv=N&status=S   the switch of groupware user N (0 off, else on): the users
//                              row listed, then changed under the user's lock, as the
//                              administrator's switch changes it
//   ?do=zone&user=ID&zone=Z    the time zone of users id ID saved from the settings row as
//                              stored
#include <iostream>
#include <string>

#include "client/tamber/entity/HvTUser.h"
#include "console/CGI.h"
#include "console/PageOutput.h"
#include "console/UserLockChange.h"
#include "console/UserStatusManager.h"
#include "runtime/Exception.h"
#include "runtime/Termination.h"
#include "store/ServiceManager.h"
#include "store/User.h"
#include "store/UserService.h"
#include "store/UserSettings.h"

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

void switchUser(const Qmsy::CGI::CgiRequest& request) {
    Qmsy::Entity::HvTUser user;
    user.setId(request.getGetParam("hv"));
    Qmsy::CGI::UserStatusManager manager;
    manager.registerUsers({user});
    manager.applyStatuses(
        {{std::stoi(request.getGetParam("hv")), std::stoi(request.getGetParam("status"))}});
}

void saveZone(const Qmsy::CGI::CgiRequest& request) {
    const int32_t usersId = std::stoi(request.getGetParam("user"));
    Qmsy::CGI::changeUnderUserLock(usersId, [&] {
        auto settings = userService().findUserSettings(usersId);
        settings->setUsersId(usersId);
        settings->setTimezone(request.getGetParam("zone"));
        userService().saveUserSettings(*settings);
    });
}

}  // namespace

int main(int argc, char** argv) {
    Termination::install();
    Qmsy::CGI::CGI cgi;
    if (!cgi.initialize(argc > 0 ? argv[0] : "")) {
        return 1;
    }
    cgi.answer(
        [&cgi] {
            const Qmsy::CGI::CgiRequest& request = cgi.getRequest();
            std::string message;
            try {
                const std::string change = request.getGetParam("do");
                if (change == "switch") {
                    switchUser(request);
                } else if (change == "zone") {
                    saveZone(request);
                } else {
                    setCalendar(request);
                }
            } catch (const Qmsy::Exception& e) {
                message = e.message();
            }
            cgi.getResponse().addHeader(Qmsy::CGI::jsonContentType());
            cgi.getResponse().setBody(Qmsy::CGI::jsonStatus(message));
        },
        std::cout);
    return 0;
}
