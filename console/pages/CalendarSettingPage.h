// The common part of the calendar settings pages: the user's own ("cs") and an
// administrator's for any user.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "console/FormPage.h"

namespace Qmsy::DB {
class User;
class UserSettings;
class Users;
}  // namespace Qmsy::DB

namespace Qmsy::Service {
class UserService;
}

namespace Qmsy::CGI {
class LoginUser;
}

namespace Qmsy::CGI::Page {

// The calendar settings of one user: synchronisation on or off, the target (a Google
// calendar id, or a CalDAV URL with calendar id and password), the time zone, the Google
// authorisation through the OAuth relay and the request of an immediate run. A page of this
// kind loads the user (loadUser) and, in its execute, takes a returned token (returnFromRelay,
// or takeToken for a JSON answer), saves the posted form (updateCalendarSetting) or asks for
// a run (synchronizeImmediately); its form is filled by assignForm, then the page's own
// markers.
//
// The relay's return is taken once: the nonce the link carried is spent together with the
// storing of its token, under the user's lock, and the browser is sent on to the page without
// nonce and token, which shows the outcome.
//
// Settings are saved while the console holds the user's lock directory, on the users row as
// read again once the lock is held, so that a status or trigger the synchronisation program
// wrote meanwhile survives; a refused save writes nothing.
class CalendarSettingPage : public FormPage {
  public:
    // The form's parameters.
    static constexpr char PARAM_TOKEN[] = "token";
    static constexpr char PARAM_UPDATE[] = "update";
    static constexpr char PARAM_SYNC[] = "sync";
    static constexpr char PARAM_STATUS[] = "status";
    static constexpr char PARAM_TARGET[] = "target";
    static constexpr char PARAM_TIMEZONE[] = "timezone";
    static constexpr char PARAM_CALENDAR_URL[] = "calendar_url";
    static constexpr char PARAM_CALENDAR_ID[] = "calendar_id";
    static constexpr char PARAM_CALENDAR_PASSWORD[] = "calendar_password";
    static constexpr char PARAM_GOOGLE_CALENDAR_ID[] = "google_calendar_id";
    // The values of "status" and "target" that mean synchronisation on and a CalDAV target.
    static constexpr char STATUS_SYNC[] = "sync";
    static constexpr char TARGET_CALDAV[] = "caldav";
    // The SETTINGS key of the Google domains a calendar id must begin or end with.
    static constexpr char DOMAINS_KEY[] = "GOOGLE_APPS_FOR_WORK_DOMAIN";

    // The URL with its user-info (up to its last "@", also without "://") written "****",
    // for the log.
    static std::string maskUserInfo(const std::string& url);
    // GOOGLE_APPS_FOR_WORK_DOMAIN of the program's INI file, empty when missing.
    static std::string getGoogleAppsDomains();

  protected:
    explicit CalendarSettingPage(std::string className);

    // Loads the users row of the groupware user `hvUserId` with its display name (asked of
    // the groupware with the logged-in account), its calendar account and its settings.
    // Throws the client's Qmsy::Exception; the data layer's exceptions pass.
    void loadUser(int32_t hvUserId);
    // loadUser with the users row of `hvUserId` already read.
    void loadUser(int32_t hvUserId, const std::shared_ptr<DB::Users>& users);
    // Writes status 20 for a users row whose status is 21 (the groupware refused the stored
    // password), without the lock; true when it did.
    bool reflectPassword();
    // The GET's "token", stored when the request's "n" is the nonce of `scope` for this
    // session; throws Qmsy::Exception "Google認証に失敗しました。" when it is not (nonceRefused_
    // then holds), or the token cannot be read, "ユーザがロックされているため更新できません。"
    // for a busy user, and "システムエラーが発生しました。時間を置いて再度お試しください。" when
    // the tokens cannot be written (the store's failure, logged). The nonce is spent
    // (AuthorisationNonce::take) under the user's lock, right before the token is stored, and
    // given back when that write fails: a return refused for the lock, for its token or for a
    // failed write leaves the link usable, no link shown so far brings a token back once one
    // was stored, and of returns of one link that come at once, one stores its token.
    void takeToken(const std::string& scope);
    // The return of the relay to an HTML page: takeToken, its outcome kept in the session
    // contents for `scope` (AuthorisationNonce::outcomeKey: "stored" once a return of the
    // scope stored its token since the login, else nothing; a line feed; the SHA-256 of the
    // nonce of the return whose outcome the page has not shown yet, nothing when there is
    // none; a line feed; that return's refusal, MS932, nothing for a stored token), and the
    // answer a redirect to the page of `scope` (the program's name, "?" and `scope`), which
    // shows that outcome (showAuthorisationOutcome). A refused return keeps no outcome over a
    // success: not over the stored token of a return of the same link that has not been shown
    // yet (of returns of one link that come at once, one stores its token and the page tells
    // that), and, when its nonce was spent or never given, not over any token a return of
    // `scope` stored since the login, shown or not (a replayed or forged return leaves the
    // form as it is).
    void returnFromRelay(const std::string& scope);
    // For an HTML answer, the outcome returnFromRelay kept for `scope`, once: a stored token
    // adds the notice "Google 認証が完了しました。", a refused one throws Qmsy::Exception with
    // the refusal's text. Throws what saving the session throws.
    void showAuthorisationOutcome(const std::string& scope);
    // A notice shown above the form (MS932); several are joined by a blank.
    void addNotice(const std::string& notice);
    // What the posted target decided for the save.
    struct TargetChange {
        // The calendar changed: its data is reset.
        bool calendarChanged = false;
        // A CalDAV target: the user's OAuth tokens go with the save.
        bool removeTokens = false;
    };

    // Checks the posted form (CalendarSettingChecks) and saves it under the user's lock.
    // Throws Qmsy::Exception with the first refusal's text, writing nothing.
    void updateCalendarSetting();
    // The save under the lock, with what the target decided.
    void saveSettings(const std::string& status, const TargetChange& change);
    // Asks for an immediate run: trigger 10, without the lock, when the user's lock
    // directory is absent and synchronisation is on.
    void synchronizeImmediately();

    // The form's common values into `contents`: the template, HV_USER_ID, the status,
    // target, time-zone and OAuth markers, AUTH_URL for the callback `scope` (while the
    // stored target is Google), the target's values and the notice.
    void assignForm(const std::shared_ptr<PageContents>& contents, const std::string& templateName,
                    int32_t hvUserId, const std::string& scope);
    // The status shown; `locked`: the user's lock directory is there.
    std::string getStatusLabel(bool locked) const;
    std::string getOAuthState();
    bool isGoogleTarget() const;
    // Whether a CalDAV target with synchronisation on needs a calendar id.
    virtual bool requiresCalDavCalendarId() const { return true; }

    std::string completionNotice() const override;
    std::string jsonAnswer() const override;

    LoginUser& loginUser();
    static Service::UserService& getUserService();

    std::shared_ptr<DB::Users> users_;
    std::shared_ptr<DB::User> user_;
    std::shared_ptr<DB::UserSettings> userSettings_;
    // The user's lock directory existed at the immediate-run request.
    bool syncRunning_ = false;
    // Synchronisation was off at the immediate-run request.
    bool syncStopped_ = false;
    // Shown above the form; empty for none.
    std::string notice_;
    // The last takeToken refused the nonce presented: not the session's for the scope (spent
    // by a return that stored its token, or never given).
    bool nonceRefused_ = false;

  private:
    // Checks the Google or the CalDAV part of the form and applies it to the account row;
    // what it decided for the save. Throws Qmsy::Exception with the first refusal's text,
    // leaving the row alone.
    TargetChange applyGoogleTarget(const std::string& status, const std::string& calendarId);
    TargetChange applyCalDavTarget(const std::string& status, const std::string& url,
                                   const std::string& calendarId, const std::string& password);
    // Applies `change` to the users row read again, saves it and keeps it.
    void changeUsersRow(const std::function<void(DB::Users&)>& change);
};

}  // namespace Qmsy::CGI::Page
