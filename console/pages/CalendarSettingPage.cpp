/*
 * Provides the shared steps of the calendar settings pages. loadUser fills users_, user_ and
 * userSettings_, which every later step reads, so it must run first. A Google authorisation comes
 * back through takeToken, which checks and spends the session's nonce around the token write;
 * returnFromRelay records the outcome in the session per scope as RelayReturns text and redirects,
 * and showAuthorisationOutcome shows that outcome once on the next GET. A save validates the
 * posted target into user_ and writes it with the users row under the user's lock, and each users
 * row change re-reads the row first through changeUsersRow.
 */
#include "console/pages/CalendarSettingPage.h"

#include <optional>
#include <utility>

#include "console/AuthorisationNonce.h"
#include "console/CGI.h"
#include "console/CgiAPIClient.h"
#include "console/CgiRequest.h"
#include "console/FormText.h"
#include "console/LoginUser.h"
#include "console/Messages.h"
#include "console/PageOutput.h"
#include "console/Templates.h"
#include "console/UserLockChange.h"
#include "console/oauth/AuthInfoUpdater.h"
#include "console/oauth/OAuthExchange.h"
#include "console/pages/CalendarSettingChecks.h"
#include "runtime/Exception.h"
#include "runtime/Logger.h"
#include "runtime/Ms932.h"
#include "runtime/Secrets.h"
#include "runtime/UriMask.h"
#include "store/Auth.h"
#include "store/ServiceManager.h"
#include "store/SettingsAccessor.h"
#include "store/User.h"
#include "store/UserService.h"
#include "store/UserSettings.h"
#include "store/Users.h"

namespace Qmsy::CGI::Page {

namespace {

constexpr char CHECKED_ATTRIBUTE[] = "checked=\"checked\"";
constexpr char DISABLED[] = "disabled";
constexpr char OAUTH_ENABLED[] = "enabled";
constexpr char OAUTH_ENABLED_OLD[] = "enabled-old";
constexpr char TOKEN_STORED[] = "stored";

// What a session keeps of the relay's returns to the page of one scope
// (AuthorisationNonce::outcomeKey).
struct RelayReturns {
    // A return of the scope stored its token in this session.
    bool tokenStored = false;
    // The SHA-256 of the nonce of the return whose outcome is not shown yet; empty for none.
    std::string pendingLink;
    // That return's refusal (MS932); empty for a stored token.
    std::string pendingRefusal;

    // The value as stored; a missing or unreadable one is an empty record.
    static RelayReturns read(const std::string* text) {
        // The stored text is three parts split by newlines: "stored" or empty, the link, the
        // refusal. "stored\nab12\n" reads as a stored token with link "ab12" and no refusal; text
        // with fewer than two newlines reads as an empty record.
        RelayReturns returns;
        if (text == nullptr) {
            return returns;
        }
        const std::size_t first = text->find('\n');
        const std::size_t second =
            first == std::string::npos ? std::string::npos : text->find('\n', first + 1);
        if (second == std::string::npos) {
            return returns;
        }
        // True only when the first line is exactly "stored".
        returns.tokenStored = text->compare(0, first, TOKEN_STORED) == 0;
        returns.pendingLink = text->substr(first + 1, second - first - 1);
        // The refusal is the rest of the text, so it may itself hold newlines; the link cannot,
        // being a hex digest.
        returns.pendingRefusal = text->substr(second + 1);
        return returns;
    }
    std::string text() const {
        return (tokenStored ? TOKEN_STORED : "") + std::string("\n") + pendingLink + "\n" +
               pendingRefusal;
    }
    bool pendingSuccessOf(const std::string& link) const {
        return pendingLink == link && pendingRefusal.empty();
    }
};

}  // namespace

CalendarSettingPage::CalendarSettingPage(std::string className) : FormPage(std::move(className)) {}

std::string CalendarSettingPage::maskUserInfo(const std::string& url) {
    return Qmsy::maskUserInfo(url, "****");
}

std::string CalendarSettingPage::getGoogleAppsDomains() {
    return SettingsAccessor().get(SECTION_SETTINGS, DOMAINS_KEY);
}

void CalendarSettingPage::loadUser(int32_t hvUserId) {
    loadUser(hvUserId, getUserService().findUsersByHvUserId(hvUserId));
}

// The groupware client lives only inside this block. An account row with id 0 is not saved yet; it
// is set up here with the users id and STATUS_CURRENT so that the first save creates it.
void CalendarSettingPage::loadUser(int32_t hvUserId, const std::shared_ptr<DB::Users>& users) {
    Logger::trace(className() + "::loadUser()");
    Entity::HvTUser info;
    {
        const std::shared_ptr<CgiAPIClient> client = createCgiAPIClient();
        client->setAccountFromLogin(loginUser());
        info = client->getUserInfo(hvUserId);
    }
    Service::UserService& service = getUserService();
    // users_ is the caller's pointer, so the MS932 name set on the next line is set on the
    // caller's row too.
    users_ = users;
    users_->setUserName(toMs932(info.getName()));
    user_ = service.findUser(users_->getId());
    if (user_->getId() == 0) {
        // A user without an account row gets one at the first save.
        user_->setUsersId(users_->getId());
        user_->setStatus(DB::User::STATUS_CURRENT);
    }
    userSettings_ = service.findUserSettings(users_->getId());
    Logger::debug("hvUserId : " + std::to_string(hvUserId));
    Logger::debug("user id : " + std::to_string(users_->getId()));
    Logger::debug("user name : " + users_->getUserName());
    Logger::debug("calendar id : " + user_->getGoogleCalendarId());
    Logger::debug("timezone: " + userSettings_->getTimezone());
}

bool CalendarSettingPage::reflectPassword() {
    // The answer follows the row as loaded, while the status change re-checks the fresh row, so a
    // row changed meanwhile keeps its status and the notice still shows.
    if (!users_->isPasswordReflected()) {
        return false;
    }
    changeUsersRow([](DB::Users& row) {
        if (row.isPasswordReflected()) {
            row.setStatus(DB::Users::STATUS_SYNC_ON);
        }
    });
    return true;
}

void CalendarSettingPage::takeToken(const std::string& scope) {
    LoginUser& login = loginUser();
    const std::string presented = request_->getGetParam(AuthorisationNonce::PARAM);
    // The nonce is only compared here, not spent, so a refused nonce never reaches the token
    // exchange.
    nonceRefused_ = !AuthorisationNonce::matches(login, scope, presented);
    bool stored = false;
    if (!nonceRefused_) {
        // The nonce is spent with the write it allows, under the lock, and given back when
        // that write fails.
        std::string spent;
        OAuth::AuthInfoUpdater::Claim claim;
        claim.take = [&] {
            nonceRefused_ = !AuthorisationNonce::take(login, scope, presented, spent);
            return !nonceRefused_;
        };
        claim.giveBack = [&] {
            try {
                if (!AuthorisationNonce::giveBack(login, spent)) {
                    Logger::error("nonce of a Google authorisation not given back: renewed since.");
                }
            } catch (const std::exception& e) {
                Logger::error(std::string("nonce of a Google authorisation not given back: ") +
                              e.what());
            }
        };
        try {
            // The exchange calls claim.take before its write and claim.giveBack when the write
            // fails; `spent` carries what take consumed over to giveBack.
            stored = OAuth::OAuthExchange(user_).updateOAuthToken(
                request_->getGetParam(PARAM_TOKEN), claim);
        } catch (const Exception&) {
            // The program's own exceptions pass on unchanged; only other standard exceptions are
            // logged and turned into the general error.
            throw;
        } catch (const std::exception& e) {
            // The write failed (a full disk, a file that cannot be written): the link stays
            // usable, and the person is asked to try again.
            Logger::error(std::string("tokens of a Google authorisation not stored: ") + e.what());
            throw Exception(Message::UNEXPECTED_ERROR, 0);
        }
    }
    if (nonceRefused_) {
        Logger::error(
            "token of a Google authorisation this session did not start, or took already, is "
            "refused.");
    }
    // Every path without a stored token ends here, a refused nonce included.
    if (!stored) {
        throw Exception(Message::GOOGLE_AUTHORISATION_FAILED, 0);
    }
}

void CalendarSettingPage::returnFromRelay(const std::string& scope) {
    std::string refusal;
    // Only the program's Exception becomes a refusal; any other exception leaves this method
    // before the outcome is kept and before the redirect.
    try {
        takeToken(scope);
    } catch (const Exception& e) {
        Logger::error("error: " + e.message());
        refusal = e.message();
    }
    // The link is told by the digest of its nonce: one line, whatever the request holds.
    const std::string link = digestHex(request_->getGetParam(AuthorisationNonce::PARAM));
    const bool kept = loginUser().changeStoredValue(
        AuthorisationNonce::outcomeKey(scope),
        [&](const std::string* stored) -> std::optional<std::string> {
            RelayReturns returns = RelayReturns::read(stored);
            // A success marks the scope's token as stored and becomes the pending outcome, with an
            // empty refusal.
            if (refusal.empty()) {
                returns.tokenStored = true;
            } else if (returns.pendingSuccessOf(link) || (nonceRefused_ && returns.tokenStored)) {
                return std::nullopt;
            }
            returns.pendingLink = link;
            returns.pendingRefusal = refusal;
            return returns.text();
        });
    if (!kept) {
        Logger::debug("a return of this page stored its token; its refusal is not shown.");
    }
    // Each return is redirected to its scope's page, which shows the outcome through
    // showAuthorisationOutcome.
    redirectTo(getCgiName() + "?" + scope);
}

void CalendarSettingPage::showAuthorisationOutcome(const std::string& scope) {
    LoginUser& login = loginUser();
    const std::string key = AuthorisationNonce::outcomeKey(scope);
    // JSON answers never take the outcome, so it stays for the next HTML visit.
    if (answersJson() || !login.hasSessionValue(key)) {
        return;
    }
    const std::string value = login.getSessionValue(key);
    const RelayReturns shown = RelayReturns::read(&value);
    if (shown.pendingLink.empty()) {
        return;
    }
    // Told once; an outcome of a return that came meanwhile stays for the next visit.
    login.changeStoredValue(key, [&](const std::string* stored) -> std::optional<std::string> {
        RelayReturns returns = RelayReturns::read(stored);
        // The pending outcome is cleared only while both fields still match what was read, so an
        // outcome of a return that came in between is kept.
        if (returns.pendingLink != shown.pendingLink ||
            returns.pendingRefusal != shown.pendingRefusal) {
            return std::nullopt;
        }
        returns.pendingLink.clear();
        returns.pendingRefusal.clear();
        return returns.text();
    });
    // The refusal is thrown after being cleared, so it is shown only once.
    if (!shown.pendingRefusal.empty()) {
        throw Exception(shown.pendingRefusal, 0);
    }
    addNotice(Message::AUTHORISATION_COMPLETED);
}

void CalendarSettingPage::addNotice(const std::string& notice) {
    // Notices are joined by one space: "A" and then "B" give "A B".
    notice_ += (notice_.empty() ? "" : " ") + notice;
}

void CalendarSettingPage::updateCalendarSetting() {
    Logger::trace(className() + "::updateCalendarSetting()");
    // Status and target are not trimmed; any target other than TARGET_CALDAV is handled as Google.
    const std::string status = request_->getPostParam(PARAM_STATUS);
    const std::string target = request_->getPostParam(PARAM_TARGET);
    const std::string timezone = trimmed(request_->getPostParam(PARAM_TIMEZONE));
    const std::string url = trimmed(request_->getPostParam(PARAM_CALENDAR_URL));
    const std::string calendarId = trimmed(request_->getPostParam(PARAM_CALENDAR_ID));
    // A password is taken as typed; blanks alone count as none.
    std::string password = request_->getPostParam(PARAM_CALENDAR_PASSWORD);
    if (trimmed(password).empty()) {
        password.clear();
    }
    const std::string googleCalendarId = trimmed(request_->getPostParam(PARAM_GOOGLE_CALENDAR_ID));
    // The URL is masked and the password never written to the log.
    Logger::debug(
        "status: " + Logger::shorten(status) + ", timezone: " + Logger::shorten(timezone) +
        ", calendar_url: " + Logger::shorten(maskUserInfo(url)) +
        ", calendar_id: " + Logger::shorten(calendarId) +
        ", calendar_password: *****, google_calendar_id: " + Logger::shorten(googleCalendarId));
    Logger::debug("synchronizedTarget: " + Logger::shorten(target));

    // Both apply steps throw before anything is written, and change only user_ in memory;
    // saveSettings does every write.
    const TargetChange change = target == TARGET_CALDAV
                                    ? applyCalDavTarget(status, url, calendarId, password)
                                    : applyGoogleTarget(status, googleCalendarId);
    userSettings_->setUsersId(users_->getId());
    userSettings_->setTimezone(timezone);
    saveSettings(status, change);
}

CalendarSettingPage::TargetChange CalendarSettingPage::applyGoogleTarget(
    const std::string& status, const std::string& calendarId) {
    std::string refusal =
        CalendarSettingChecks::googleCalendarIdRefusal(status == STATUS_SYNC, calendarId);
    if (!refusal.empty()) {
        throw Exception(refusal, 0);
    }
    const std::string domains = getGoogleAppsDomains();
    Logger::trace("Google Apps for Work domain : " + domains);
    refusal = CalendarSettingChecks::domainRefusal(calendarId, domains);
    if (!refusal.empty()) {
        throw Exception(refusal, 0);
    }
    TargetChange change;
    // This compares with the stored Google id; for an empty id that stored id is left as it was.
    change.calendarChanged = calendarId != user_->getGoogleCalendarId();
    if (calendarId.empty()) {
        // No calendar yet: the form shows the Google target again.
        user_->setCalendarUrl("");
    } else {
        user_->setGoogleCalendarId(calendarId);
    }
    return change;
}

CalendarSettingPage::TargetChange CalendarSettingPage::applyCalDavTarget(
    const std::string& status, const std::string& url, const std::string& calendarId,
    const std::string& password) {
    const std::string refusal = CalendarSettingChecks::calDavRefusal(
        status == STATUS_SYNC, url, calendarId, requiresCalDavCalendarId());
    if (!refusal.empty()) {
        throw Exception(refusal, 0);
    }
    TargetChange change;
    // Only the URL decides whether the calendar counts as changed; a new calendar id alone keeps
    // the calendar data.
    change.calendarChanged = url != user_->getCalendarUrl();
    // A CalDAV save always removes the stored Google authorisation.
    change.removeTokens = true;
    user_->setCalendarUrl(url);
    user_->setCalendarId(calendarId);
    // When no password is typed, the stored one is kept.
    if (!password.empty()) {
        user_->setCalendarPassword(password);
    }
    user_->setCalendarAuthType(calendarId.empty() ? DB::User::AUTH_TYPE_NONE
                                                  : DB::User::AUTH_TYPE_BASIC);
    return change;
}

void CalendarSettingPage::saveSettings(const std::string& status, const TargetChange& change) {
    const int32_t usersId = users_->getId();
    // The token removal, calendar data removal, status change and both row saves all run under one
    // user lock.
    changeUnderUserLock(usersId, [&] {
        Service::UserService& service = getUserService();
        if (change.removeTokens) {
            service.removeAuth(usersId);
        }
        if (change.calendarChanged) {
            Logger::info("USERSID[" + std::to_string(usersId) + "] RESET CALENDAR [" +
                         maskUserInfo(user_->getCalendarUrl()) + "]");
            service.removeCalendarData(usersId);
        }
        changeUsersRow([&](DB::Users& row) {
            // A disabled row keeps its status; any posted status other than STATUS_SYNC stops an
            // enabled row.
            if (row.isEnabled()) {
                row.setStatus(status == STATUS_SYNC ? DB::Users::STATUS_SYNC_ON
                                                    : DB::Users::STATUS_STOPPED);
            }
        });
        service.saveUser(*user_);
        service.saveUserSettings(*userSettings_);
    });
}

void CalendarSettingPage::synchronizeImmediately() {
    Logger::trace(className() + "::synchronizeImmediately()");
    // A lock of any kind counts as a run in progress, and nothing is changed.
    syncRunning_ = getUserService().isLocked(users_->getId(), Service::UserService::LOCK_ANY);
    if (syncRunning_) {
        return;
    }
    syncStopped_ = !users_->isSyncOn();
    if (syncStopped_) {
        return;
    }
    changeUsersRow([this](DB::Users& row) {
        // The fresh row is checked again in case synchronisation was stopped meanwhile; the row is
        // saved even when no trigger is set.
        syncStopped_ = !row.isSyncOn();
        if (!syncStopped_) {
            row.setTrigger(DB::Users::TRIGGER_SYNC_NOW);
        }
    });
}

void CalendarSettingPage::changeUsersRow(const std::function<void(DB::Users&)>& change) {
    Service::UserService& service = getUserService();
    // The row is read again by id so that fields changed by others since loadUser are kept, and
    // the groupware name is carried over to it.
    const std::shared_ptr<DB::Users> fresh = service.findUsersById(users_->getId());
    fresh->setUserName(users_->getUserName());
    change(*fresh);
    service.saveUsers(*fresh);
    // Later steps, such as assignForm, then see the row as saved.
    users_ = fresh;
}

void CalendarSettingPage::assignForm(const std::shared_ptr<PageContents>& contents,
                                     const std::string& templateName, int32_t hvUserId,
                                     const std::string& scope) {
    contents->setTemplate(templateName);
    Logger::debug("output template: " + templateName);
    contents->setValue(Marker::HV_USER_ID, std::to_string(hvUserId));
    const bool locked = getUserService().isLocked(users_->getId(), Service::UserService::LOCK_ANY);
    contents->setValue(Marker::STATUS, getStatusLabel(locked));
    const bool syncOn = users_->isSyncOn();
    // The general warning shows with either the stopped or the busy warning.
    if (!syncOn || locked) {
        contents->showSection(Marker::STATUS_WARNING);
    }
    if (!syncOn) {
        contents->showSection(Marker::SYNC_OFF_WARNING);
    }
    if (locked) {
        contents->showSection(Marker::BUSY_WARNING);
    }
    if (syncOn) {
        contents->showSection(Marker::IMMEDIATE_BUTTON);
    }
    const std::string oauthState = getOAuthState();
    contents->setValue(Marker::OAUTH_ENABLED, oauthState);
    contents->showSection(oauthState.empty() ? Marker::OAUTH_UNAUTHORISED
                                             : Marker::OAUTH_AUTHORISED);
    contents->setValue(Marker::STATUS_SYNC, syncOn ? MarkerValue::CHECKED : "");
    contents->setValue(Marker::STATUS_STOP, syncOn ? "" : MarkerValue::CHECKED);
    // A disabled user gets the status switches disabled.
    contents->setValue(Marker::STATUS_DISABLED, users_->isEnabled() ? "" : DISABLED);
    const bool google = isGoogleTarget();
    contents->setValue(Marker::TARGET_GOOGLE, google ? CHECKED_ATTRIBUTE : "");
    contents->setValue(Marker::TARGET_CALDAV, google ? "" : CHECKED_ATTRIBUTE);
    for (const std::string& zone : DB::UserSettings::getTimezoneList()) {
        contents->addSectionRow(
            Marker::TIMEZONE_ITEMS,
            {{Marker::LABEL, DB::UserSettings::getTimezoneLabel(zone) + "(" + zone + ")"},
             {Marker::VALUE, zone},
             {Marker::SELECTED,
              zone == userSettings_->getTimezone() ? MarkerValue::SELECTED : ""}});
    }
    // The link only while the stored target is Google: a token taken for a form that shows
    // another target would be deleted by the save of that form. Otherwise the note to save the
    // Google target first.
    const std::string authUrl = OAuth::OAuthExchange(user_).createOAuthUrl(
        AuthorisationNonce::callbackQuery(loginUser(), scope));
    // An empty URL means no authorisation can be offered at all, whatever the target.
    if (authUrl.empty()) {
        contents->showSection(Marker::AUTH_UNAVAILABLE);
    } else if (google) {
        contents->setValue(Marker::AUTH_URL, authUrl);
        contents->showSection(Marker::AUTH_LINK);
    } else {
        contents->showSection(Marker::AUTH_NOTE);
    }
    if (!notice_.empty()) {
        contents->showSection(Marker::NOTICE_SECTION);
        contents->setValue(Marker::NOTICE, notice_);
    }
    if (google) {
        contents->setValue(Marker::GOOGLE_CALENDAR_ID, user_->getGoogleCalendarId());
    } else {
        contents->setValue(Marker::CALENDAR_URL, user_->getCalendarUrl());
        contents->setValue(Marker::CALENDAR_ID, user_->getCalendarId());
        // The stored password is never sent back to the form.
        contents->setValue(Marker::CALENDAR_PASSWORD, "");
    }
}

std::string CalendarSettingPage::getStatusLabel(bool locked) const {
    // Disabled wins over a running lock, and a running lock over the stored status.
    if (!users_->isEnabled()) {
        return Message::STATUS_DISABLED;
    }
    if (locked) {
        return Message::STATUS_RUNNING;
    }
    if (users_->isStopped()) {
        return Message::STATUS_STOPPED;
    }
    return Message::STATUS_SYNC_ON;
}

std::string CalendarSettingPage::getOAuthState() {
    // No OAuth, or no auth row (id 0), gives the empty state that the form shows as unauthorised.
    if (!user_->isOAuth() || getUserService().findAuth(users_->getId())->getId() == 0) {
        return std::string();
    }
    return user_->getCalendarAuthType() == DB::User::AUTH_TYPE_GOOGLE_OAUTH ? OAUTH_ENABLED
                                                                            : OAUTH_ENABLED_OLD;
}

bool CalendarSettingPage::isGoogleTarget() const {
    // Google is the target when no calendar URL is stored or a Google calendar URL is present.
    return user_->getCalendarUrl().empty() || !user_->getGoogleCalendarUrl().empty();
}

std::string CalendarSettingPage::completionNotice() const {
    // When both are posted, the update notice wins.
    if (request_->hasPostParam(PARAM_UPDATE)) {
        return Message::UPDATE_COMPLETED;
    }
    if (!request_->hasPostParam(PARAM_SYNC)) {
        return std::string();
    }
    if (syncRunning_) {
        return Message::SYNC_RUNNING;
    }
    return syncStopped_ ? Message::SYNC_STOPPED : Message::SYNC_STARTED;
}

std::string CalendarSettingPage::jsonAnswer() const {
    // A stopped synchronisation becomes the JSON error only when no other message was set.
    if (!hasMessage() && syncStopped_) {
        return jsonError(Message::SYNC_STOPPED);
    }
    return FormPage::jsonAnswer();
}

LoginUser& CalendarSettingPage::loginUser() {
    return cgi_->getLoginUser();
}

Service::UserService& CalendarSettingPage::getUserService() {
    return Service::ServiceManager::getInstance().getUserService();
}

}  // namespace Qmsy::CGI::Page
