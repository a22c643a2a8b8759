/*
 * Lets the administrator edit the calendar settings of the user chosen by "uid", reusing
 * CalendarSettingPage. execute's work all runs inside runGuarded. It reads the uid, loads only a
 * registered user, then dispatches. A GET shows the authorisation outcome, takes a token or
 * returns from the relay; a POST saves the settings or requests an immediate sync. uid_ is set
 * only once the user is found, and backPage and otherParams depend on it.
 */
#include "console/pages/AdminCalendarSetting.h"

#include "console/CgiRequest.h"
#include "console/Messages.h"
#include "console/PageTable.h"
#include "console/Templates.h"
#include "runtime/DecimalText.h"
#include "runtime/Exception.h"
#include "runtime/Logger.h"
#include "store/Users.h"

namespace Qmsy::CGI::Page {

AdminCalendarSetting::AdminCalendarSetting() : CalendarSettingPage("AdminCalendarSetting") {
    setAdminPage(true);
}

// For uid 12 this gives "page=" + the page's code + "&uid=12". The authorisation flow is bound to
// this user's page.
std::string AdminCalendarSetting::callbackScope(int32_t uid) {
    return std::string("page=") + PageCode::ADMIN_CALENDAR_SETTING + "&" + PARAM_UID + "=" +
           std::to_string(uid);
}

int32_t AdminCalendarSetting::getUid() const {
    std::string text;
    if (isGet()) {
        text = request_->getGetParam(PARAM_UID);
    } else if (isPost()) {
        text = request_->getPostParam(PARAM_UID);
    } else {
        return 0;
    }
    int32_t uid = 0;
    std::string failure;
    // A text that readSignedDigits refuses is logged with its reason, then reported to the
    // administrator as no user specified.
    if (!readSignedDigits(text, uid, failure)) {
        Logger::error("uid param is invalid. : " + failure);
        throw Exception(Message::USER_NOT_SPECIFIED, 0);
    }
    return uid;
}

void AdminCalendarSetting::execute() {
    Logger::trace("AdminCalendarSetting::execute()");
    runGuarded([this] {
        readAnswerType();
        const int32_t uid = getUid();
        // Only a registered user is loaded: loading makes the user's files.
        const std::shared_ptr<DB::Users> users = findRegisteredUsers(uid);
        if (!users) {
            Logger::error("no registered user for uid " + std::to_string(uid) + ".");
            throw Exception(Message::USER_NOT_SPECIFIED, 0);
        }
        // Set only after the lookup succeeds, so a refused uid keeps uid_ at 0 and the error view
        // leads to the user list.
        uid_ = uid;
        loadUser(uid_, users);
        if (isGet()) {
            setMode(MODE_INPUT);
            // Without a token parameter only the outcome is shown. With one, a JSON answer type
            // takes the token directly and otherwise the relay's return is handled. Each path gets
            // the same scope for this user.
            if (!request_->hasGetParam(PARAM_TOKEN)) {
                showAuthorisationOutcome(callbackScope(uid_));
            } else if (answersJson()) {
                takeToken(callbackScope(uid_));
            } else {
                returnFromRelay(callbackScope(uid_));
            }
        } else if (isPost()) {
            // A POST with neither parameter leaves the mode unchanged.
            if (request_->hasPostParam(PARAM_UPDATE)) {
                updateCalendarSetting();
                setMode(MODE_COMPLETE);
            } else if (request_->hasPostParam(PARAM_SYNC)) {
                synchronizeImmediately();
                setMode(MODE_COMPLETE);
            }
        }
    });
}

void AdminCalendarSetting::assignInput(const std::shared_ptr<PageContents>& contents) {
    assignForm(contents, Template::ADMIN_CALENDAR_SETTING_INPUT, users_->getHvUserId(),
               callbackScope(uid_));
    contents->setValue(Marker::USER_NAME, users_->getUserName());
    contents->setValue(Marker::UID, std::to_string(uid_));
}

std::string AdminCalendarSetting::backPage() const {
    // uid_ 0 means no user was loaded. Then the way back is the user list, and otherParams adds no
    // uid.
    return uid_ != 0 ? PageCode::ADMIN_CALENDAR_SETTING : PageCode::ADMIN_USER_LIST;
}

std::string AdminCalendarSetting::otherParams() const {
    return uid_ != 0 ? "&uid=" + std::to_string(uid_) : std::string();
}

}  // namespace Qmsy::CGI::Page
