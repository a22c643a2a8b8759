// A CGI program of the soak, laid beside the console under lighttpd: the console's own
// changes of a user, made as the administrator's and the user's pages make them, answered
// with the pages' JSON status answer.
//
//   ?do=switch&hv=N&status=S   the switch of groupware user N (0 off, else on): the users
//                              row listed, then changed under the user's lock
//   ?do=zone&user=ID&zone=Z    the time zone of users id ID saved under the user's lock,
//                              from the settings row as stored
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
#include "store/UserService.h"
#include "store/UserSettings.h"

namespace {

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
    auto& users = Qmsy::Service::ServiceManager::getInstance().getUserService();
    Qmsy::CGI::changeUnderUserLock(usersId, [&] {
        auto settings = users.findUserSettings(usersId);
        settings->setUsersId(usersId);
        settings->setTimezone(request.getGetParam("zone"));
        users.saveUserSettings(*settings);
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
                if (request.getGetParam("do") == "switch") {
                    switchUser(request);
                } else {
                    saveZone(request);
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
