/*
 * Builds the console tests' environment: a temporary install root set on the ServiceManager, with
 * the build's .tpl templates, an INI file and a log that tests read back from a byte mark. SetUp's
 * order matters: the INI must be written before the logger is configured from it. seedAccount and
 * addUsersRow write users rows, groupware accounts and sessions straight into the store behind the
 * ServiceManager, so a test can start already logged in. ScopedCgiEnv saves, replaces and restores
 * the CGI variables of one request around a scope.
 */
#include "tests/console/ConsoleFixture.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "console/LoginUser.h"
#include "runtime/Ms932.h"
#include "store/Clock.h"
#include "store/HalvernsUser.h"
#include "store/ServiceManager.h"
#include "store/Session.h"
#include "store/SessionService.h"
#include "store/UserService.h"
#include "store/Users.h"

namespace QmsyTest {

void ConsoleTest::SetUp() {
    Qmsy::Service::ServiceManager::setBase(root_.path(), "zezoda.did");
    // The templates are copied before anything renders a page from qmsy/page.
    installTemplates(root_.file("qmsy/page"));
    writeSettings();
    // configure is given the INI that writeSettings has just written, so its logging keys and an
    // empty SETTINGS section are in place.
    logger_.configure(root_.file("qmsy/bin/qmsy.ini"), "zezoda.did");
}

void ConsoleTest::writeSettings(const std::string& settings) {
    root_.write("qmsy/bin/qmsy.ini",
                "LOG_LEVEL=TRACE\nFILE_PATH=./logger.log\n[SETTINGS]\n" + settings);
}

std::string ConsoleTest::logText() const {
    return TempDir::read(root_.file("qmsy/bin/logger.log"));
}

std::size_t ConsoleTest::logMark() const {
    return logText().size();
}

std::string ConsoleTest::logSince(std::size_t mark) const {
    const std::string log = logText();
    // A mark past the log's end, as when the log was rewritten shorter, gives an empty text rather
    // than an out-of-range substr.
    return mark < log.size() ? log.substr(mark) : std::string();
}

int ConsoleTest::countLogLines(const std::string& text, std::size_t mark) const {
    std::istringstream lines(logSince(mark));
    int count = 0;
    // A line that holds `text` several times still counts once.
    for (std::string line; std::getline(lines, line);) {
        if (line.find(text) != std::string::npos) {
            ++count;
        }
    }
    return count;
}

std::string ConsoleTest::seedAccount(int32_t hvUserId, bool administrator, int32_t status) {
    auto& manager = Qmsy::Service::ServiceManager::getInstance();
    Qmsy::Service::UserService& users = manager.getUserService();
    // The users row comes first: its store-given id keys both the account and the session.
    const int32_t usersId = addUsersRow(hvUserId, status);

    Qmsy::DB::HalvernsUser account;
    account.setUsersId(usersId);
    account.setHvUserId(hvUserId);
    account.setLoginId("user" + std::to_string(hvUserId));
    account.setPassword("secret");
    account.setName("利用者");
    account.setAuthority(administrator ? Qmsy::DB::HalvernsUser::AUTHORITY_ADMINISTRATOR
                                       : Qmsy::DB::HalvernsUser::AUTHORITY_USER);
    users.saveHalvernsUser(account);

    Qmsy::Service::SessionService& sessions = manager.getSessionService();
    Qmsy::DB::Session session;
    session.setUsersId(usersId);
    session.generateSessionId();
    session.setContent(Qmsy::CGI::LoginUser::LOGIN_TIME_KEY,
                       std::to_string(Qmsy::DB::Clock::nowMillis() / 1000));
    sessions.saveSession(session);
    return session.getSessionId();
}

int32_t ConsoleTest::addUsersRow(int32_t hvUserId, int32_t status) {
    Qmsy::Service::UserService& users = userService();
    Qmsy::DB::Users row;
    row.setHvUserId(hvUserId);
    row.setStatus(status);
    users.saveUsers(row);
    // The id is read back by the groupware number after the save, so it is the one the store gave.
    return users.findUsersByHvUserId(hvUserId)->getId();
}

std::shared_ptr<Qmsy::DB::Users> ConsoleTest::usersRow(int32_t hvUserId) {
    return userService().findUsersByHvUserId(hvUserId);
}

Qmsy::Service::UserService& ConsoleTest::userService() {
    return Qmsy::Service::ServiceManager::getInstance().getUserService();
}

void ConsoleTest::installTemplates(const std::string& pageDir) {
    namespace fs = std::filesystem;
    // copy_file does not create the target directory, so it is made first; an existing one is
    // kept.
    fs::create_directories(pageDir);
    for (const auto& entry : fs::directory_iterator(QMSY_PAGE_DIR)) {
        if (entry.path().extension() == ".tpl") {
            // overwrite_existing lets a second install over the same root replace earlier copies.
            fs::copy_file(entry.path(), fs::path(pageDir) / entry.path().filename(),
                          fs::copy_options::overwrite_existing);
        }
    }
}

const std::vector<std::string>& ScopedCgiEnv::names() {
    static const std::vector<std::string> all = {
        "REQUEST_METHOD", "QUERY_STRING",   "CONTENT_LENGTH", "HTTP_COOKIE",
        "HTTPS",          "REQUEST_SCHEME", "SCRIPT_NAME",    "HTTP_HOST",
    };
    return all;
}

ScopedCgiEnv::ScopedCgiEnv(const std::map<std::string, std::string>& variables) {
    // Every known CGI variable is saved and unset first, so none from the test runner's
    // environment reaches a request that does not set it.
    for (const std::string& name : names()) {
        const char* value = std::getenv(name.c_str());
        saved_[name] = value == nullptr ? std::nullopt : std::optional<std::string>(value);
        unsetenv(name.c_str());
    }
    for (const auto& [name, value] : variables) {
        // A variable outside names() is saved before it is set, so the destructor also restores or
        // unsets it.
        if (saved_.count(name) == 0) {
            const char* old = std::getenv(name.c_str());
            saved_[name] = old == nullptr ? std::nullopt : std::optional<std::string>(old);
        }
        setenv(name.c_str(), value.c_str(), 1);
    }
}

ScopedCgiEnv::~ScopedCgiEnv() {
    // Each saved name gets its earlier value back, or is unset when it had none.
    for (const auto& [name, value] : saved_) {
        if (value) {
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }
}

std::string sjis(const std::string& utf8) {
    return Qmsy::toMs932(utf8);
}

}  // namespace QmsyTest
