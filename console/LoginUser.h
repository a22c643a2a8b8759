// The logged-in user of one request: the session row and the stored groupware account.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Qmsy::DB {
class HalvernsUser;
class Session;
}  // namespace Qmsy::DB

namespace Qmsy::Service {
class SessionService;
class UserService;
}  // namespace Qmsy::Service

namespace Qmsy::CGI {

class CgiAPIClient;
class CgiRequest;

// Filled by login (page "login") or loadSession (every other page) before any page runs.
// A user has one session row; each login gives it a new random id, so the older cookie
// stops working. A session expires SESSION_LIFETIME_MINUTES (section SETTINGS of the INI
// file) after its login, so that a removed or demoted administrator's cookie stops working.
class LoginUser {
  public:
    // The cookie that carries the session id.
    static constexpr char SESSION_COOKIE[] = "sync_session";
    // The session contents' key of the login time: seconds since the Unix epoch, in decimal.
    static constexpr char LOGIN_TIME_KEY[] = "loginTime";
    // The INI key of a session's lifetime in minutes, and its default (also for a value that
    // is not a number above 0).
    static constexpr char SESSION_LIFETIME_KEY[] = "SESSION_LIFETIME_MINUTES";
    static constexpr int32_t DEFAULT_SESSION_LIFETIME_MINUTES = 480;

    LoginUser();
    ~LoginUser();
    LoginUser(const LoginUser&) = delete;
    LoginUser& operator=(const LoginUser&) = delete;

    // Logs in at the groupware, registers the groupware's users for an administrator,
    // stores the groupware account and gives the session row a new id and the login time
    // (the store's clock). Throws Qmsy::Exception with the message for the person; the data
    // layer's exceptions pass.
    void login(const std::string& loginId, const std::string& password);
    // The session named by the cookie "sync_session" and its user's stored account.
    // Throws Qmsy::Exception when there is no cookie or an empty one, no such session, one
    // whose login lies more than the lifetime back (or holds no login time), or no account.
    void loadSession(const CgiRequest& request);
    // True when login or loadSession gave the request a session.
    bool hasSession() const { return session_ != nullptr; }
    // True when the request's session and its user's stored account were found: the request
    // is a logged-in user's (also when a later step of the login failed).
    bool isLoggedIn() const;
    // True when a session was loaded by the request and the stored account is a groupware
    // administrator's.
    bool isAdmin() const;

    // Fields of the stored account. REQUIRES: login or loadSession succeeded.
    std::string getLoginId() const;
    std::string getPassword() const;
    std::string getRssId() const;
    std::string getStoken() const;
    int32_t getHvUserId() const;
    // The cookie value. REQUIRES: login succeeded.
    std::string getSessionId() const;

    // The session contents, kept in memory until saveSession.
    void setSessionValue(const std::string& key, const std::string& value);
    // Throws std::out_of_range for a key that hasSessionValue denies.
    std::string getSessionValue(const std::string& key) const;
    bool hasSessionValue(const std::string& key) const;
    // A new random secret (32 bytes in hexadecimal) under `key`, kept in memory until
    // saveSession.
    void renewSessionSecret(const char* key);
    // The secret under `key`; when there is none, one is made and the session saved.
    std::string sessionSecret(const char* key);
    // Replaces the secret under `key` by a new one in the stored session at once, only while
    // the stored secret is still the one this request read: true when it did. Of the requests
    // that read the same secret, one renews it.
    bool renewStoredSecret(const char* key);
    // Stores `value` under `key` in the stored session at once, only while the stored value
    // is still the one this request holds (as read, or as it last stored it): true when it
    // did. Throws what the store throws.
    bool replaceStoredValue(const char* key, const std::string& value);
    // Stores at once under `key` of the stored session what `change` makes of the value
    // stored there (SessionService::changeContent: read and written together); true when it
    // stored.
    bool changeStoredValue(
        const std::string& key,
        const std::function<std::optional<std::string>(const std::string*)>& change);
    // Stores the session contents this request changed (and a new session id); what other
    // requests stored meanwhile under other keys stays.
    void saveSession();
    void saveHalvernsUser();
    // Removes every key of the session contents that begins with `prefix`, kept in memory
    // until saveSession, which removes them from the stored session.
    void removeSessionValues(const std::string& prefix);
    // Removes the session row, when one is held.
    void logout();
    // loadSession, then a login at the groupware with the stored account; false on any
    // failure.
    bool checkSession(const CgiRequest& request);

    Service::SessionService& getSessionService();
    Service::UserService& getUserService();

  private:
    void syncUsers(CgiAPIClient& client, int32_t administratorId);
    std::shared_ptr<DB::HalvernsUser> loadHalvernsUser(int32_t hvUserId);

    std::shared_ptr<DB::Session> session_;
    std::shared_ptr<DB::HalvernsUser> halvernsUser_;
};

}  // namespace Qmsy::CGI
