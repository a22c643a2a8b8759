/*
 * Runs the user's own calendar settings page. execute loads the login user's rows before anything
 * else, then picks a step by method and parameters: a GET with a token either hands the relay's
 * return to returnFromRelay (HTML, which redirects) or stores it in place (JSON); a plain GET
 * shows any pending authorisation outcome; a POST saves the form or asks for a run. assignInput
 * then builds the form through the shared assignForm and adds the back button and repair section.
 */
#include "console/pages/CalendarSetting.h"

#include "console/CGI.h"
#include "console/CgiRequest.h"
#include "console/LoginUser.h"
#include "console/Messages.h"
#include "console/PageTable.h"
#include "console/Templates.h"
#include "runtime/Logger.h"
#include "store/SettingsAccessor.h"

namespace Qmsy::CGI::Page {

namespace {

constexpr char DEFAULT_BASE_PATH[] = "/cgi-bin/hvtm";
constexpr char REPAIR_PROGRAM[] = "/hvtmr.cgi";

// A fresh SettingsAccessor is made on each call, so every key is read at the time it is asked for.
std::string setting(const char* key) {
    return SettingsAccessor().get(SECTION_SETTINGS, key);
}

}  // namespace

CalendarSetting::CalendarSetting() : CalendarSettingPage("CalendarSetting") {}

void CalendarSetting::execute() {
    Logger::trace("CalendarSetting::execute()");
    runGuarded([this] {
        readAnswerType();
        // This must come before every branch: the password, token and form steps all work on the
        // rows loaded here.
        loadUser(loginUser().getHvUserId());
        if (isGet()) {
            setMode(MODE_INPUT);
            // A JSON request carrying a token does not return here; it reaches takeToken below,
            // and its refusal is thrown from there instead of being stored for the next visit.
            if (request_->hasGetParam(PARAM_TOKEN) && !answersJson()) {
                // The page it leads to does the rest.
                returnFromRelay(CALLBACK_SCOPE);
                return;
            }
            // This runs before the outcome step, so its notice comes first when addNotice joins
            // both.
            reflectPasswordNotice();
            if (request_->hasGetParam(PARAM_TOKEN)) {
                takeToken(CALLBACK_SCOPE);
            } else {
                showAuthorisationOutcome(CALLBACK_SCOPE);
            }
        } else if (isPost()) {
            // A POST with neither "update" nor "sync" changes nothing and leaves the mode as it
            // was.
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

void CalendarSetting::reflectPasswordNotice() {
    if (reflectPassword()) {
        addNotice(Message::PASSWORD_REFLECTED);
    }
}

bool CalendarSetting::isRepairMode() {
    const std::string value = setting(REPAIR_MODE_KEY);
    // Any other spelling, such as "True" or "1", leaves repair mode off.
    return value == "true" || value == "TRUE";
}

std::string CalendarSetting::getRepairCgiPath() {
    const std::string base = setting(BASE_PATH_KEY);
    // With BASE_PATH empty this gives "/cgi-bin/hvtm/hvtmr.cgi"; with "/x" it gives
    // "/x/hvtmr.cgi".
    return (base.empty() ? DEFAULT_BASE_PATH : base) + REPAIR_PROGRAM;
}

void CalendarSetting::assignInput(const std::shared_ptr<PageContents>& contents) {
    assignForm(contents, Template::CALENDAR_SETTING_INPUT, loginUser().getHvUserId(),
               CALLBACK_SCOPE);
    // Only administrators get the back button.
    contents->showSection(loginUser().isAdmin() ? Marker::BACK_BUTTON : Marker::NOBACK_BUTTON);
    if (isRepairMode()) {
        contents->setValue(Marker::HVTMR, getRepairCgiPath());
        contents->showSection(Marker::REPAIR_SECTION);
    }
}

std::string CalendarSetting::backPage() const {
    return PageCode::CALENDAR_SETTING;
}

}  // namespace Qmsy::CGI::Page
