// The web server's CGI time-out meeting a request that waits for a database the
// synchronisation program holds: lighttpd answers 504 and sends SIGTERM, and the request
// unwinds in order instead of dying or waiting out the data layer's retries.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "store/PathResolver.h"
#include "store/ServiceManager.h"
#include "store/User.h"
#include "store/UserService.h"
#include "store/Users.h"
#include "tests/console/ConsoleServer.h"
#include "tests/support/ChildProcess.h"

namespace {

using Clock = std::chrono::steady_clock;
using QmsyTest::Answer;
using QmsyTest::PipedChild;

constexpr char ENDED_EARLY[] = "request ended early: the web server asked the program to end";
constexpr char RETRIES_STOPPED[] = "the process is asked to end: no more retries";
// Seconds lighttpd lets a CGI program go without writing: longer than a login takes on a
// busy machine (the groupware stand-in's programs run under the same time-out).
constexpr int CGI_TIMEOUT = 8;
// Longer than the whole request may take: an end before it comes from the time-out.
constexpr auto HOLD = std::chrono::seconds(90);

class CgiTimeOutTest : public QmsyTest::ConsoleServerTest {
  protected:
    void SetUp() override { start({"--cgi-timeout", std::to_string(CGI_TIMEOUT)}); }

    // A write transaction on the SQLite file, held by the synchronisation program's stand-in
    // (with `exclusive`, reads are refused too) until the child is ended.
    std::unique_ptr<PipedChild> holdDatabase(const std::string& path, bool exclusive) {
        std::vector<std::string> argv = {
            QMSY_PYTHON, QMSY_SYNC_STANDIN,           "--root", root_, "hold",
            path,        std::to_string(HOLD.count())};
        if (exclusive) {
            argv.push_back("--exclusive");
        }
        auto child = std::make_unique<PipedChild>(argv, "", true);
        std::string received;
        EXPECT_TRUE(child->readUntil("held", received)) << received;
        return child;
    }

    // True once `condition` holds, false when `limit` passes first.
    static bool within(Clock::duration limit, const std::function<bool()>& condition) {
        const Clock::time_point end = Clock::now() + limit;
        while (!condition()) {
            if (Clock::now() > end) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }

    // Waits for the program's line of an early end after the log's first `from` bytes; then
    // checks that the data layer stopped retrying, that the program was not killed by a
    // signal and that the request ended long before the database was released.
    void expectOrderlyEnd(std::size_t from, Clock::time_point start) {
        ASSERT_TRUE(within(std::chrono::seconds(45), [&] {
            return log().find(ENDED_EARLY, from) != std::string::npos;
        })) << log().substr(from);
        EXPECT_LT(Clock::now() - start, HOLD / 2);
        const std::string lines = log().substr(from);
        EXPECT_NE(std::string::npos, lines.find(RETRIES_STOPPED)) << lines;
        EXPECT_NE(std::string::npos, lines.find("unexpected error: ")) << lines;
        EXPECT_NE(std::string::npos, serverLog().find("read timeout on CGI")) << serverLog();
        EXPECT_EQ(std::string::npos, serverLog().find("died with signal")) << serverLog();
    }
};

TEST_F(CgiTimeOutTest, ARequestWaitingForTheDatabaseEndsWhenTheServerGivesUp) {
    std::string cookie;
    login("admin", "admin-pass", false, cookie);
    const std::size_t from = log().size();
    auto hold = holdDatabase(PathResolver::getPath(PathType::SESSION_DB), true);

    const Clock::time_point start = Clock::now();
    EXPECT_EQ(504, get("?page=am", cookie).status);
    expectOrderlyEnd(from, start);

    hold->finish();
    const Answer menu = get("?page=am", cookie);
    EXPECT_EQ(200, menu.status);
    EXPECT_NE(std::string::npos, menu.body.find("zezoda.did?page=aul"));
}

// A change made under the user's lock directory while the synchronisation program holds the
// user's file: the lock is taken, the write waits, the server gives up, and the directory is
// gone with the request, so the next change is not refused.
TEST_F(CgiTimeOutTest, AChangeUnderAUsersLockLeavesNoLockDirectoryBehind) {
    std::string cookie;
    login("admin", "admin-pass", false, cookie);
    auto& users = Qmsy::Service::ServiceManager::getInstance().getUserService();
    const std::string id = std::to_string(users.findUsersByHvUserId(taro_)->getId());
    const std::string lock = PathResolver::getPartPath(PathType::USER_LOCK_DIR, id);
    std::filesystem::create_symlink(QMSY_LOCKED_CHANGE_CGI, root_ + "/lockchange.cgi");
    const std::string uri = "/cgi-bin/hvtm/lockchange.cgi?user=" + id + "&calendar=";
    const std::size_t from = log().size();
    auto hold = holdDatabase(PathResolver::getPartPath(PathType::USER_DB, id), false);

    const Clock::time_point start = Clock::now();
    auto pending = std::async(std::launch::async, [&] { return exchange("GET", uri + "a", ""); });
    EXPECT_TRUE(within(std::chrono::seconds(10), [&] {
        return std::filesystem::exists(lock + "/A");
    })) << "the change holds the lock while it waits";
    EXPECT_EQ(504, pending.get().status);
    expectOrderlyEnd(from, start);
    EXPECT_FALSE(std::filesystem::exists(lock));

    hold->finish();
    const Answer saved = exchange("GET", uri + "b", "");
    EXPECT_EQ(200, saved.status);
    EXPECT_EQ("{\"status\":\"success\"}\n", saved.body);
    EXPECT_EQ("b", users.findUser(std::stoi(id))->getCalendarId());
    EXPECT_FALSE(std::filesystem::exists(lock));
}

}  // namespace
