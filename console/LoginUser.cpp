/*
 * Ties a request to its stored session row and groupware account. login authenticates at the
 * groupware and, for an administrator, refreshes the registered users. It then saves the account
 * and gives the session row a new id, a login time and fresh form and authorisation secrets before
 * storing it. loadSession instead finds the row by cookie and rejects it when it has expired. Both
 * fill session_ and halvernsUser_, which the getters and session-value methods read without
 * checking, so one of the two must succeed first.
 */
#include "console/LoginUser.h"

#include <unordered_set>
#include <vector>

#include <boost/lexical_cast.hpp>

#include "console/AuthorisationNonce.h"
#include "console/CgiAPIClient.h"
#include "console/CgiRequest.h"
#include "console/FormToken.h"
#include "console/Messages.h"
#include "console/UserStatusManager.h"
#include "console/model/User.h"
#include "runtime/Exception.h"
#include "runtime/Logger.h"
#include "runtime/Secrets.h"
#include "store/Clock.h"
#include "store/HalvernsUser.h"
#include "store/ServiceManager.h"
#include "store/Session.h"
#include "store/SessionService.h"
#include "store/SettingsAccessor.h"
#include "store/UserService.h"
#include "store/Users.h"

namespace Qmsy::CGI {

namespace {

constexpr char ADMINISTRATOR_LEVEL[] = "1";
// Bytes of a session's secret.
constexpr std::size_t SESSION_SECRET_SIZE = 32;

// Every rejected session logs its own line but shows the person the same session-invalid text.
[[noreturn]] void failSession(const char* logLine) {
    Logger::error(logLine);
    throw Exception(Message::SESSION_INVALID, 0);
}

int64_t nowSeconds() {
    // Integer division truncates, so 1999 ms counts as second 1.
    return DB::Clock::nowMillis() / 1000;
}

// SESSION_LIFETIME_MINUTES of the INI file, in seconds.
int64_t sessionLifetimeSeconds() {
    // The int64 cast comes before multiplying, so a large minute count cannot overflow 32 bits;
    // 480 minutes gives 28800 seconds.
    const int32_t minutes = SettingsAccessor().getInt(
        LoginUser::SESSION_LIFETIME_KEY, LoginUser::DEFAULT_SESSION_LIFETIME_MINUTES, 1);
    return static_cast<int64_t>(minutes) * 60;
}

// Whether the session's login time lies within the lifetime; a missing or unreadable time
// does not.
bool isCurrent(const DB::Session& session) {
    if (!session.hasContent(LoginUser::LOGIN_TIME_KEY)) {
        return false;
    }
    int64_t loginTime = 0;
    if (!boost::conversion::try_lexical_convert(session.getContent(LoginUser::LOGIN_TIME_KEY),
                                                loginTime)) {
        return false;
    }
    // A login time in the future gives a negative age and fails too. With 28800 seconds, a login
    // at 1000 is current at 29800 and expired at 29801.
    const int64_t age = nowSeconds() - loginTime;
    return age >= 0 && age <= sessionLifetimeSeconds();
}

}  // namespace

LoginUser::LoginUser() = default;

LoginUser::~LoginUser() = default;

void LoginUser::login(const std::string& loginId, const std::string& password) {
    Logger::trace("LoginUser::login()");
    Logger::debug("loginId : " + Logger::shorten(loginId));

    const std::shared_ptr<CgiAPIClient> client = createCgiAPIClient();
    client->setAccount(loginId, password);
    const Entity::HvTUser& authenticated = client->authenticate();
    Logger::debug("authenticated user id : " + Logger::shorten(authenticated.getId()));
    // The groupware id arrives as text; a non-number or one outside int32 is reported as a system
    // error rather than stored.
    int32_t hvUserId = 0;
    try {
        hvUserId = boost::lexical_cast<int32_t>(authenticated.getId());
    } catch (const boost::bad_lexical_cast& e) {
        Logger::error(std::string("obtained data in api is incorrect. : ") + e.what());
        throw Exception(Message::fillText(Message::SYSTEM_ERROR_FORMAT, e.what()), 0);
    }
    Logger::debug("hvUserId : " + std::to_string(hvUserId));
    const std::string rssId = authenticated.getRssId();
    const std::string sToken = authenticated.getSToken();

    const Entity::HvTUser info = client->getUserInfo(hvUserId);
    // Only an info level equal to "1" counts as administrator; any other value makes an ordinary
    // user.
    const bool administrator = info.getLevel() == ADMINISTRATOR_LEVEL;
    if (administrator) {
        syncUsers(*client, hvUserId);
    }

    Logger::trace("update halvern's info");
    // Throws unless a users row already exists for this groupware id.
    halvernsUser_ = loadHalvernsUser(hvUserId);
    halvernsUser_->setLoginId(loginId);
    halvernsUser_->setPassword(password);
    halvernsUser_->setName(info.getName());
    halvernsUser_->setRssId(rssId);
    halvernsUser_->setStoken(sToken);
    halvernsUser_->setAuthority(administrator ? DB::HalvernsUser::AUTHORITY_ADMINISTRATOR
                                              : DB::HalvernsUser::AUTHORITY_USER);
    getUserService().saveHalvernsUser(*halvernsUser_);

    Logger::trace("load session");
    Service::SessionService& sessions = getSessionService();
    session_ = sessions.findByUsersId(halvernsUser_->getUsersId());
    // An id of 0 means no row exists yet; it is saved and read back so the session has a stored id
    // before its contents change.
    if (session_->getId() == 0) {
        sessions.saveSession(*session_);
        session_ = sessions.findByUsersId(halvernsUser_->getUsersId());
    }

    Logger::trace("save session");
    // Each user has one row, so the new id invalidates any older cookie of the same user.
    session_->generateSessionId();
    session_->setContent(LOGIN_TIME_KEY, std::to_string(nowSeconds()));
    // The secrets are made before the single save, so they are stored together with the new id and
    // login time.
    FormToken::renew(*this);
    AuthorisationNonce::renew(*this);
    saveSession();
}

void LoginUser::syncUsers(CgiAPIClient& client, int32_t administratorId) {
    const std::vector<Entity::HvTUser> users = client.getAllUsers();
    Logger::debug("total user: " + std::to_string(users.size()));
    UserStatusManager manager;
    manager.registerUsers(users);
    // The registered rows are the listed users whose ids are numbers.
    std::unordered_set<int32_t> listed;
    for (const DB::Users& row : manager.getUsers()) {
        listed.insert(row.getHvUserId());
    }
    // A list without the administrator who is logging in is no sound picture of the
    // groupware's users: nobody is disabled on its account.
    if (listed.count(administratorId) == 0) {
        Logger::warn("user list of the groupware lacks the administrator; no user is disabled.");
        return;
    }
    // Only enabled users are examined. Each one missing from the groupware list is disabled and
    // saved one by one, and nobody is re-enabled here.
    const auto enabled = manager.listUsers(true);
    for (Model::User& user : *enabled) {
        if (listed.count(user.getHvUserId()) == 0) {
            user.setStatus(DB::Users::STATUS_DISABLED);
            user.save();
        }
    }
}

std::shared_ptr<DB::HalvernsUser> LoginUser::loadHalvernsUser(int32_t hvUserId) {
    Service::UserService& service = getUserService();
    const std::shared_ptr<DB::Users> users = service.findUsersByHvUserId(hvUserId);
    // A users row id of 0 means the lookup found none.
    if (users->getId() == 0) {
        Logger::error("administrator has not authenticated.");
        throw Exception(Message::ADMINISTRATOR_NOT_AUTHENTICATED, 0);
    }
    std::shared_ptr<DB::HalvernsUser> account = service.findHalvernsUser(users->getId());
    // A new account row comes back with groupware id 0; the id is filled in so the save in login
    // stores it.
    if (account->getHvUserId() == 0) {
        account->setHvUserId(hvUserId);
    }
    return account;
}

void LoginUser::loadSession(const CgiRequest& request) {
    Logger::trace("LoginUser::loadSession()");
    if (!request.hasCookie(SESSION_COOKIE)) {
        failSession("User don't have session cookie.");
    }
    // Cookie values come trimmed: a blank one is empty too.
    if (request.getCookie(SESSION_COOKIE).empty()) {
        failSession("User have empty session cookie.");
    }
    session_ = getSessionService().findBySessionId(request.getCookie(SESSION_COOKIE));
    // Id 0 is the empty row returned for an unknown session id.
    if (session_->getId() == 0) {
        failSession("User have invalid session cookie.");
    }
    if (!isCurrent(*session_)) {
        failSession("User's session has expired.");
    }
    Logger::debug("usersId : " + std::to_string(session_->getUsersId()));
    halvernsUser_ = getUserService().findHalvernsUser(session_->getUsersId());
    if (halvernsUser_->getId() == 0) {
        failSession("No halvern's cache.");
    }
}

bool LoginUser::isLoggedIn() const {
    // Null pointers count as not logged in, so this can be called before any session was loaded.
    return session_ && session_->getId() != 0 && halvernsUser_ && halvernsUser_->getId() != 0;
}

bool LoginUser::isAdmin() const {
    return halvernsUser_ && halvernsUser_->isAdministrator();
}

std::string LoginUser::getLoginId() const {
    return halvernsUser_->getLoginId();
}

std::string LoginUser::getPassword() const {
    return halvernsUser_->getPassword();
}

std::string LoginUser::getRssId() const {
    return halvernsUser_->getRssId();
}

std::string LoginUser::getStoken() const {
    return halvernsUser_->getStoken();
}

int32_t LoginUser::getHvUserId() const {
    return halvernsUser_->getHvUserId();
}

std::string LoginUser::getSessionId() const {
    return session_->getSessionId();
}

void LoginUser::setSessionValue(const std::string& key, const std::string& value) {
    session_->setContent(key, value);
}

std::string LoginUser::getSessionValue(const std::string& key) const {
    return session_->getContent(key);
}

bool LoginUser::hasSessionValue(const std::string& key) const {
    return session_->hasContent(key);
}

void LoginUser::removeSessionValues(const std::string& prefix) {
    // Keys are gathered first, so the contents are not changed while they are walked.
    std::vector<std::string> keys;
    for (const auto& [key, value] : session_->getContents()) {
        // A key shorter than the prefix never matches; an empty prefix matches every key.
        if (key.compare(0, prefix.size(), prefix) == 0) {
            keys.push_back(key);
        }
    }
    for (const std::string& key : keys) {
        session_->removeContent(key);
    }
}

void LoginUser::renewSessionSecret(const char* key) {
    setSessionValue(key, randomHex(SESSION_SECRET_SIZE));
}

std::string LoginUser::sessionSecret(const char* key) {
    if (!hasSessionValue(key)) {
        renewSessionSecret(key);
        // The save lets the next request read the same secret that this first use made.
        saveSession();
    }
    return getSessionValue(key);
}

bool LoginUser::renewStoredSecret(const char* key) {
    return replaceStoredValue(key, randomHex(SESSION_SECRET_SIZE));
}

bool LoginUser::replaceStoredValue(const char* key, const std::string& value) {
    return getSessionService().replaceContent(*session_, key, value);
}

bool LoginUser::changeStoredValue(
    const std::string& key,
    const std::function<std::optional<std::string>(const std::string*)>& change) {
    return getSessionService().changeContent(*session_, key, change);
}

void LoginUser::saveSession() {
    getSessionService().saveSession(*session_);
    // Marked only after the save returns; a save that throws skips it.
    session_->markStored();
}

void LoginUser::saveHalvernsUser() {
    getUserService().saveHalvernsUser(*halvernsUser_);
}

void LoginUser::logout() {
    // Without a stored row there is nothing to remove and session_ stays. After a removal,
    // hasSession and isLoggedIn are false.
    if (session_ && session_->getId() != 0) {
        getSessionService().removeSession(session_->getId());
        session_.reset();
    }
}

bool LoginUser::checkSession(const CgiRequest& request) {
    try {
        loadSession(request);
        const std::shared_ptr<CgiAPIClient> client = createCgiAPIClient();
        // Checks the stored login id and password, so a password changed at the groupware makes
        // this false even for a live session.
        client->setAccount(getLoginId(), getPassword());
        client->authenticate();
        return true;
    } catch (const std::exception& e) {
        Logger::debug(std::string("session check failed: ") + e.what());
        return false;
    }
}

Service::SessionService& LoginUser::getSessionService() {
    return Service::ServiceManager::getInstance().getSessionService();
}

Service::UserService& LoginUser::getUserService() {
    return Service::ServiceManager::getInstance().getUserService();
}

}  // namespace Qmsy::CGI
