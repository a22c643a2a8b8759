// Fixtures of the console tests: an install root with the page templates and a log, and
// the CGI environment of one request.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/Seams.h"
#include "tests/support/TempDir.h"

namespace Qmsy::DB {
class Users;
}

namespace Qmsy::Service {
class UserService;
}

namespace QmsyTest {

// A fresh install root set on the ServiceManager, holding the Shift_JIS templates in
// qmsy/page and an INI file that logs every level to qmsy/bin/logger.log; the logger and the
// store's clock are put back at the end. A test states its settings with writeSettings and
// looks at what was logged since a mark with logSince and countLogLines.
class ConsoleTest : public ::testing::Test {
  protected:
    void SetUp() override;

    // Writes qmsy/bin/qmsy.ini anew: the fixture's logging keys, then section SETTINGS holding
    // `settings`, its "KEY=value" lines.
    void writeSettings(const std::string& settings = std::string());

    // The log written so far.
    std::string logText() const;
    // A mark of the log's end: what a later logSince or countLogLines looks at starts after it.
    std::size_t logMark() const;
    // The log written after `mark`.
    std::string logSince(std::size_t mark) const;
    // How many lines written after `mark` (the whole log by default) hold `text`.
    int countLogLines(const std::string& text, std::size_t mark = 0) const;
    // A users row for the groupware user number with `status`, its stored groupware account
    // (authority 2 for an administrator, 1 otherwise) and a session logged in now; returns
    // the session id.
    std::string seedAccount(int32_t hvUserId, bool administrator, int32_t status = 10);
    // A users row for the groupware user number with `status`; returns its id.
    static int32_t addUsersRow(int32_t hvUserId, int32_t status);
    // The users row of the groupware user number; id 0 when there is none.
    static std::shared_ptr<Qmsy::DB::Users> usersRow(int32_t hvUserId);
    // The ServiceManager's user service.
    static Qmsy::Service::UserService& userService();
    // Copies the build's templates into `pageDir`.
    static void installTemplates(const std::string& pageDir);

    TempDir root_;
    ScopedLogger logger_;
    ScopedClock clock_;
};

// Sets the CGI variables of one request, unsetting every other one, and puts the
// environment back at the end.
class ScopedCgiEnv {
  public:
    explicit ScopedCgiEnv(const std::map<std::string, std::string>& variables);
    ~ScopedCgiEnv();
    ScopedCgiEnv(const ScopedCgiEnv&) = delete;
    ScopedCgiEnv& operator=(const ScopedCgiEnv&) = delete;

    // The variables a request may carry.
    static const std::vector<std::string>& names();

  private:
    std::map<std::string, std::optional<std::string>> saved_;
};

// The text converted to MS932, for comparing with what the console writes.
std::string sjis(const std::string& utf8);

// A CalDAV calendar's URL that the calendar settings accept.
inline constexpr char DAV_URL[] = "https://dav.example.test/cal/";

}  // namespace QmsyTest
