/*
 * Tests UserService as reached through ServiceManager. It covers user lock directories shared with
 * the sync program, and per-user tables whose DAOs are pointed at the file of whichever users id a
 * call names. UserLockTest can put user 1's lock directory into each state either program may
 * leave, then print its contents after every operation. The table tests check that each user's
 * rows land in that user's own files and that missing rows come back as empty rows. They also
 * check that ids of 0 or less are refused before any file or directory is made, and that users
 * rows added together are all-or-nothing.
 */
#include "store/UserService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <boost/filesystem.hpp>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "store/LockFailureReporter.h"
#include "store/LogService.h"
#include "store/PathResolver.h"
#include "store/ServiceManager.h"
#include "store/SqliteException.h"
#include "tests/store/LockFixture.h"
#include "tests/store/Refusals.h"
#include "tests/store/StoreFixture.h"
#include "tests/support/TextCount.h"

namespace {

namespace fs = std::filesystem;
using Qmsy::DB::Auth;
using Qmsy::DB::Calendar;
using Qmsy::DB::CalendarLink;
using Qmsy::DB::HalvernsUser;
using Qmsy::DB::User;
using Qmsy::DB::Users;
using Qmsy::DB::UserSettings;
using Qmsy::Service::ServiceManager;
using Qmsy::Service::UserService;
using QmsyTest::OtherConnection;

class UserServiceTest : public QmsyTest::StoreTest {
  protected:
    UserService& service() { return ServiceManager::getInstance().getUserService(); }
    // Builds the path by hand, so the tests pin the file layout independently of PathResolver.
    std::string userFile(int32_t usersId, const std::string& table) const {
        return dir_.path() + "/qmsy/data/users/" + std::to_string(usersId) + "/" + table;
    }
};

// Getting the service twice yields the same object, and doing so creates nothing below the root.
TEST_F(UserServiceTest, RegistryHoldsOneUserServiceThatOpensNothingUntilUsed) {
    EXPECT_EQ(&service(), &ServiceManager::getInstance().getUserService());
    EXPECT_FALSE(fs::exists(dir_.path() + "/qmsy"));
}

// --- Lock directories -------------------------------------------------------------------

// What the lock directory of users id 1 holds: "none" without it, else its entries, sorted,
// directories marked with a trailing "/".
class UserLockTest : public UserServiceTest {
  protected:
    // CONSOLE_WITH_MORE is a console lock with extra entries inside and beside "A".
    // CONSOLE_AS_FILE has "A" as a regular file, not a directory.
    enum class State { NONE, CONSOLE, SYNC, CONSOLE_WITH_MORE, CONSOLE_AS_FILE };

    void SetUp() override {
        UserServiceTest::SetUp();
        lock_ = UserService::getLockPath(1);
    }

    // Puts the lock directory into `state`, as this or the other program leaves it.
    void make(State state) {
        // Clearing first means every state is built from nothing, whatever the previous case left
        // behind.
        fs::remove_all(lock_);
        switch (state) {
            case State::NONE:
                return;
            case State::CONSOLE:
                fs::create_directories(lock_ + "/A");
                return;
            case State::SYNC:
                fs::create_directories(lock_ + "/B");
                return;
            case State::CONSOLE_WITH_MORE:
                fs::create_directories(lock_ + "/A/inner");
                fs::create_directories(lock_ + "/extra");
                std::ofstream(lock_ + "/A/inner/f") << "f";
                std::ofstream(lock_ + "/g") << "g";
                return;
            case State::CONSOLE_AS_FILE:
                fs::create_directories(lock_);
                std::ofstream(lock_ + "/A") << "not a directory";
                return;
        }
    }
    // Directory iteration order is unspecified, so the relative names are sorted. For
    // CONSOLE_WITH_MORE this gives "A/ A/inner/ A/inner/f extra/ g".
    std::string contents() const {
        if (!fs::exists(lock_)) {
            return "none";
        }
        std::vector<std::string> entries;
        for (const auto& entry : fs::recursive_directory_iterator(lock_)) {
            entries.push_back(fs::relative(entry.path(), lock_).string() +
                              (entry.is_directory() ? "/" : ""));
        }
        std::sort(entries.begin(), entries.end());
        std::string text;
        for (const std::string& entry : entries) {
            text += (text.empty() ? "" : " ") + entry;
        }
        return text;
    }

    std::string lock_;
};

// Unlock results read as 100 when the directory was removed, 101 when there was none, and 102 when
// it holds another kind's mark. Kind 0 locks and releases any existing directory, extra entries
// included. An "A" that is a file does not count as a console lock.
TEST_F(UserLockTest, LockStates) {
    const struct {
        State state;
        const char* name;  // contents of the state
        bool locked[3];    // isLocked with kinds 0, 10 and 20
        bool taken;        // tryLock with kind 10
        const char* afterTry;
        int32_t unlockConsole;  // unlock with kind 10
        const char* afterUnlock;
        int32_t unlockSync;  // unlock with kind 20
        int32_t unlockAny;   // unlock with kind 0
    } cases[] = {
        {State::NONE, "none", {false, false, false}, true, "A/", 101, "none", 101, 101},
        {State::CONSOLE, "A/", {true, true, false}, false, "A/", 100, "none", 102, 100},
        {State::SYNC, "B/", {true, false, true}, false, "B/", 102, "B/", 100, 100},
        {State::CONSOLE_WITH_MORE,
         "A/ A/inner/ A/inner/f extra/ g",
         {true, true, false},
         false,
         "A/ A/inner/ A/inner/f extra/ g",
         100,
         "none",
         102,
         100},
        {State::CONSOLE_AS_FILE, "A", {true, false, false}, false, "A", 102, "A", 102, 100},
    };
    // Same order as the locked[] column: kinds 0, 10 and 20.
    const int32_t kinds[] = {UserService::LOCK_ANY, UserService::LOCK_CONSOLE,
                             UserService::LOCK_SYNC};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each operation below gets the state rebuilt first, so no operation sees what an earlier
        // one changed.
        make(c.state);
        ASSERT_EQ(c.name, contents());
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(c.locked[i], service().isLocked(1, kinds[i])) << kinds[i];
        }
        // Only the empty state lets the console kind lock, and that lock leaves just "A/". A
        // refused tryLock changes nothing.
        EXPECT_EQ(c.taken, service().tryLock(1, UserService::LOCK_CONSOLE));
        EXPECT_EQ(c.afterTry, contents());

        make(c.state);
        EXPECT_EQ(c.unlockConsole, service().unlock(1, UserService::LOCK_CONSOLE));
        EXPECT_EQ(c.afterUnlock, contents());

        make(c.state);
        const int32_t sync = service().unlock(1, UserService::LOCK_SYNC);
        EXPECT_EQ(c.unlockSync, sync);
        // A refused sync unlock must leave the directory exactly as it was. Only a released one
        // may remove it.
        EXPECT_EQ(sync == UserService::UNLOCK_RELEASED ? "none" : c.name, contents());

        make(c.state);
        EXPECT_EQ(c.unlockAny, service().unlock(1, UserService::LOCK_ANY));
        EXPECT_EQ("none", contents());
    }
}

// The console kind makes "A" and the sync kind makes "B". Kind 0 and an unknown kind 7 make only
// the bare directory. Once any of these exists, no further lock succeeds, and unlocking with the
// same kind releases it.
TEST_F(UserLockTest, EachKindTakesItsOwnSubdirectoryOnce) {
    const struct {
        int32_t kind;
        const char* contents;
    } cases[] = {{UserService::LOCK_CONSOLE, "A/"},
                 {UserService::LOCK_SYNC, "B/"},
                 {UserService::LOCK_ANY, ""},
                 {7, ""}};
    for (const auto& c : cases) {
        make(State::NONE);
        EXPECT_TRUE(service().tryLock(1, c.kind)) << c.kind;
        EXPECT_EQ(c.contents, contents()) << c.kind;
        EXPECT_FALSE(service().tryLock(1, c.kind)) << c.kind;
        EXPECT_FALSE(service().tryLock(1, UserService::LOCK_CONSOLE)) << c.kind;
        EXPECT_EQ(c.contents, contents()) << c.kind;
        EXPECT_EQ(UserService::UNLOCK_RELEASED, service().unlock(1, c.kind)) << c.kind;
    }
    EXPECT_EQ(dir_.path() + "/qmsy/data/users/1.lock", UserService::getLockPath(1));
    // A negative users id is refused even when only the path is asked for.
    EXPECT_THROW(UserService::getLockPath(-1), Qmsy::DB::SelectException);
}

TEST_F(UserLockTest, SubdirectoryThatCannotBeCreatedLeavesNoLockDirectory) {
    // The lock path comes out at PATH_MAX-2 characters. Adding "/A" or "/B" makes PATH_MAX
    // characters, which with the terminating null no longer fits.
    const std::string root = QmsyTest::setRootWithLongestLockPath(dir_.path());
    const std::string lock = UserService::getLockPath(1);
    ASSERT_EQ(static_cast<size_t>(PATH_MAX - 2), lock.size());
    for (int32_t kind : {UserService::LOCK_CONSOLE, UserService::LOCK_SYNC}) {
        // The failure to make the subdirectory is thrown, and the lock directory made just before
        // it is removed again.
        EXPECT_THROW(service().tryLock(1, kind), boost::filesystem::filesystem_error) << kind;
        EXPECT_FALSE(fs::exists(lock)) << kind;
    }
    // The lock directory alone fits.
    EXPECT_TRUE(service().tryLock(1, UserService::LOCK_ANY));
    EXPECT_TRUE(fs::is_directory(lock));
    EXPECT_EQ(UserService::UNLOCK_RELEASED, service().unlock(1, UserService::LOCK_ANY));
}

TEST_F(UserLockTest, UnremovableLockIsReportedToTheRegisteredReporterAndTheLog) {
    // Records what it is given.
    struct Recorder : Qmsy::Service::LockFailureReporter {
        // report is const in the interface, so the recorded list has to be mutable.
        void report(const std::string& source, const std::string& text) const override {
            reports.emplace_back(source, text);
        }
        mutable std::vector<std::pair<std::string, std::string>> reports;
    };
    QmsyTest::ScopedLogger logger;
    // Errors go to log.txt beside this INI, so the test can count the lines the failed unlock
    // writes.
    logger.configure(dir_.write("qmsy/bin/qmsy.ini", "LOG_LEVEL=ERROR\nFILE_PATH=log.txt\n"),
                     "zezoda.did");
    make(State::CONSOLE);
    // Makes "A" impossible to delete, so the console unlock cannot release.
    QmsyTest::makeUnremovable(lock_ + "/A");

    Recorder recorder;
    Qmsy::Service::setLockFailureReporter(&recorder);
    // Both streams are captured to prove the failure is reported only to the reporter and the log,
    // never printed.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int32_t result = service().unlock(1, UserService::LOCK_CONSOLE);
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    // The reporter is a local object, so it is unregistered before it goes out of scope.
    Qmsy::Service::setLockFailureReporter(nullptr);

    // The failed unlock gives UNLOCK_FAILED and leaves the directory in place. Exactly one report
    // names the service, the filesystem error and the "1.lock" path.
    EXPECT_EQ(UserService::UNLOCK_FAILED, result);
    ASSERT_EQ(1u, recorder.reports.size());
    EXPECT_EQ("UserService", recorder.reports[0].first);
    const std::string& text = recorder.reports[0].second;
    EXPECT_NE(std::string::npos, text.find("boost::filesystem::")) << text;
    EXPECT_NE(std::string::npos, text.find("1.lock")) << text;
    EXPECT_TRUE(fs::is_directory(lock_));
    const std::string log = dir_.file("qmsy/bin/log.txt");
    EXPECT_EQ(1u,
              QmsyTest::occurrences(QmsyTest::TempDir::read(log), "UserService lock directory"));

    // Without a reporter the program's log alone has it.
    result = service().unlock(1, UserService::LOCK_CONSOLE);
    EXPECT_EQ(UserService::UNLOCK_FAILED, result);
    EXPECT_EQ(1u, recorder.reports.size());
    EXPECT_EQ(2u,
              QmsyTest::occurrences(QmsyTest::TempDir::read(log), "UserService lock directory"));
    // Removes the directory the service could not.
    ASSERT_EQ(0, std::system(("rm -rf '" + lock_ + "'").c_str()));
}

// --- Tables -------------------------------------------------------------------------------

TEST_F(UserServiceTest, RepointingFollowsTheUserAskedFor) {
    // Both users' rows are saved through the one shared service object, one after the other.
    for (int32_t usersId : {1, 2}) {
        const std::string n = std::to_string(usersId);
        HalvernsUser account;
        account.setUsersId(usersId);
        account.setLoginId("login-" + n);
        account.setPassword("password-" + n);
        service().saveHalvernsUser(account);
        User calendarAccount;
        calendarAccount.setStatus(User::STATUS_CURRENT);
        calendarAccount.setUsersId(usersId);
        calendarAccount.setCalendarUrl("url-" + n);
        service().saveUser(calendarAccount);
        UserSettings settings;
        settings.setUsersId(usersId);
        settings.setTimezone(usersId == 1 ? "Asia/Bangkok" : "Asia/Kuching");
        service().saveUserSettings(settings);
        Auth tokens;
        tokens.setUsersId(usersId);
        tokens.setAccessToken("token-" + n);
        service().saveAuth(tokens);
        Calendar calendar;
        calendar.setUsersId(usersId);
        calendar.setData("data-" + n);
        service().saveCalendar(calendar);
        CalendarLink link;
        link.setUsersId(usersId);
        link.setLinkId("link-" + n);
        link.setLinkType(CalendarLink::TYPE_HALVERNS);
        service().saveCalendarLink(link);
    }
    // Visiting user 1 again after user 2 shows that each call repoints the DAOs, rather than
    // reusing the file last opened.
    for (int32_t usersId : {1, 2, 1}) {
        SCOPED_TRACE(usersId);
        const std::string n = std::to_string(usersId);
        EXPECT_EQ("login-" + n, service().findHalvernsUser(usersId)->getLoginId());
        EXPECT_EQ("password-" + n, service().findHalvernsUser(usersId)->getPassword());
        EXPECT_EQ("url-" + n, service().findUser(usersId)->getCalendarUrl());
        EXPECT_EQ(usersId == 1 ? "Asia/Bangkok" : "Asia/Kuching",
                  service().findUserSettings(usersId)->getTimezone());
        EXPECT_EQ("token-" + n, service().findAuth(usersId)->getAccessToken());
        EXPECT_EQ("data-" + n, service().findCalendar(usersId)->getData());
        EXPECT_EQ("link-" + n,
                  service()
                      .findCalendarLinkByLinkId(usersId, CalendarLink::TYPE_HALVERNS, "link-" + n)
                      ->getLinkId());
        EXPECT_EQ(userFile(usersId, "user"), service().getUserDao(usersId).getDbPath());
    }
    // Each user's rows are in that user's own files.
    for (int32_t usersId : {1, 2}) {
        const std::string n = std::to_string(usersId);
        const struct {
            const char* table;
            const char* column;
            std::string value;
        } files[] = {{"halverns_user", "login_id", "login-" + n},
                     {"user", "calendar_url", "url-" + n},
                     {"auth", "access_token", "token-" + n},
                     {"calendar", "data", "data-" + n},
                     {"calendar_link", "link_id", "link-" + n}};
        for (const auto& f : files) {
            OtherConnection other(userFile(usersId, f.table));
            EXPECT_EQ(1, other.integer(std::string("SELECT count(*) FROM ") + f.table));
            EXPECT_EQ(f.value, other.text(std::string("SELECT ") + f.column + " FROM " + f.table));
        }
    }
}

// Users id 3 has no rows. findHalvernsUser and findAuth return an empty row already carrying users
// id 3, while findUser and findUserSettings leave it at 0. The settings row still defaults its
// timezone to Asia/Tokyo.
TEST_F(UserServiceTest, MissingRowsAndRowsWithoutAUser) {
    const auto account = service().findHalvernsUser(3);
    EXPECT_EQ(0, account->getId());
    EXPECT_EQ(3, account->getUsersId());
    const auto tokens = service().findAuth(3);
    EXPECT_EQ(0, tokens->getId());
    EXPECT_EQ(3, tokens->getUsersId());
    EXPECT_EQ(0, service().findUser(3)->getUsersId());
    EXPECT_EQ(0, service().findUserSettings(3)->getUsersId());
    EXPECT_EQ("Asia/Tokyo", service().findUserSettings(3)->getTimezone());

    // Default rows carry users id 0. Saving them throws nothing and makes no directory "0".
    service().saveHalvernsUser(HalvernsUser());
    service().saveUser(User());
    service().saveUserSettings(UserSettings());
    service().saveAuth(Auth());
    service().saveCalendar(Calendar());
    service().saveCalendarLink(CalendarLink());
    EXPECT_FALSE(fs::exists(dir_.path() + "/qmsy/data/users/0"));
    // The finders above created user 3's files, and none of them gained a row.
    for (const char* table : {"halverns_user", "user", "user_settings", "auth"}) {
        OtherConnection other(userFile(3, table));
        EXPECT_EQ(0, other.integer(std::string("SELECT count(*) FROM ") + table)) << table;
    }
}

TEST_F(UserServiceTest, RefusalsPassThroughAfterTheFileIsOpened) {
    // The users file is opened first, and its DAO's refusal of ids of 0 or less reaches the caller
    // unchanged.
    EXPECT_TRUE(QmsyTest::refused<Qmsy::DB::SelectException>([&] { service().findUsersById(0); },
                                                             "ID IS NULL"));
    EXPECT_TRUE(QmsyTest::refused<Qmsy::DB::SelectException>(
        [&] { service().findUsersByHvUserId(-1); }, "ID IS NULL"));
}

// A users id of 0 or less names no user: no per-user file or directory is made for it.
TEST_F(UserServiceTest, PerUserPathsOfNoUserAreRefusedBeforeAnythingIsMade) {
    Auth tokens;
    tokens.setUsersId(-1);
    // Finders, removals, saves and both lock calls all take a users id of 0 or less. Each must
    // throw before touching the disk.
    const std::function<void()> operations[] = {
        [&] { service().findHalvernsUser(0); },
        [&] { service().findAuth(-2); },
        [&] { service().findUser(-1); },
        [&] { service().findUserSettings(0); },
        [&] { service().removeCalendarData(0); },
        [&] { service().saveAuth(tokens); },
        [&] { service().isLocked(-1, UserService::LOCK_ANY); },
        [&] { service().tryLock(0, UserService::LOCK_CONSOLE); },
    };
    for (const auto& operation : operations) {
        EXPECT_TRUE(QmsyTest::refused<Qmsy::DB::SelectException>(operation, "ID IS NULL"));
    }
    // Neither per-user directories nor lock directories exist for any of the refused ids.
    for (const char* name : {"0", "-1", "-2", "0.lock", "-1.lock"}) {
        EXPECT_FALSE(fs::exists(dir_.path() + "/qmsy/data/users/" + std::string(name))) << name;
    }
    // A log write for users id -1 is refused in the same way, and the log directory stays empty.
    EXPECT_THROW(ServiceManager::getInstance().getLogService().info("c", "no user", 30, -1),
                 Qmsy::DB::SelectException);
    EXPECT_TRUE(fs::is_empty(PathResolver::getPath(PathType::LOG_DIR)));
}

TEST_F(UserServiceTest, UsersRowsThroughTheService) {
    // The rows get ids 1 to 3 in this order: 5 is disabled, while 6 and 7 sync.
    for (int32_t hv : {5, 6, 7}) {
        Users row;
        row.setStatus(hv == 5 ? Users::STATUS_DISABLED : Users::STATUS_SYNC_ON);
        row.setHvUserId(hv);
        service().saveUsers(row);
    }
    // The fetched row has id 3, so saving it updates that row instead of inserting a new one.
    Users enabled = *service().findUsersByHvUserId(7);
    enabled.setTrigger(Users::TRIGGER_SYNC_NOW);
    service().saveUsers(enabled);

    EXPECT_EQ(0, service().findUsersByHvUserId(8)->getId());
    EXPECT_EQ(6, service().findUsersById(2)->getHvUserId());
    // All three rows come back from this listing.
    EXPECT_EQ(3u, service().listUsers(0, 0, 0)->size());
    EXPECT_EQ(1u, service().listUsers(Users::STATUS_ENABLED, 1, 1)->size());
    EXPECT_EQ(2u, service().listSyncOnUsers(0, 0)->size());
    // Only hv user 7 was given the sync-now trigger, so only that row is a request.
    const auto requests = service().findSyncRequests(Users::TRIGGER_SYNC_NOW);
    ASSERT_EQ(1u, requests->size());
    EXPECT_EQ(7, (*requests)[0].getHvUserId());
}

TEST_F(UserServiceTest, RemovingTokensAndCalendarData) {
    // Removing tokens for a user without any is not an error.
    service().removeAuth(4);
    Auth tokens;
    tokens.setUsersId(4);
    service().saveAuth(tokens);
    ASSERT_NE(0, service().findAuth(4)->getId());
    service().removeAuth(4);
    EXPECT_EQ(0, service().findAuth(4)->getId());

    Calendar calendar;
    calendar.setUsersId(4);
    service().saveCalendar(calendar);
    for (const char* id : {"a", "b", "c"}) {
        CalendarLink link;
        link.setUsersId(4);
        link.setLinkId(id);
        link.setPearId(std::string("peer-") + id);
        link.setLinkType(CalendarLink::TYPE_HALVERNS);
        link.setStartTz("s");
        service().saveCalendarLink(link);
    }
    std::vector<std::string> ids;
    service().findLinkIds(4, CalendarLink::TYPE_HALVERNS, ids);
    EXPECT_EQ(3u, ids.size());
    EXPECT_TRUE(service().existsCalendarLinks(4, {"b"}, "s"));
    // Link "a" goes by its link id and "b" by its peer id, leaving only "c" to be found through
    // "peer-c".
    service().removeCalendarLinksByLinkId(4, CalendarLink::TYPE_HALVERNS, "a");
    service().removeCalendarLinksByPearId(4, CalendarLink::TYPE_HALVERNS,
                                          std::vector<std::string>{"peer-b"});
    ids.clear();
    service().findLinkedIds(4, CalendarLink::TYPE_HALVERNS, CalendarLink::TYPE_HALVERNS, "peer-c",
                            ids);
    EXPECT_EQ((std::vector<std::string>{"c"}), ids);

    // Calendar data removal deletes the calendar row and the link rows but keeps both files.
    service().removeCalendarData(4);
    EXPECT_EQ(0, service().findCalendar(4)->getId());
    EXPECT_TRUE(
        service().findCalendarLinksByPearId(4, CalendarLink::TYPE_HALVERNS, "peer-c")->empty());
    EXPECT_TRUE(fs::exists(userFile(4, "calendar")));
    EXPECT_TRUE(fs::exists(userFile(4, "calendar_link")));
}

TEST_F(UserServiceTest, UsersRowsAddedTogetherAreAllOrNothing) {
    // The two rows are added before the trigger exists, so they are kept.
    service().addUsers({31, 32});
    {
        OtherConnection other(PathResolver::getPath(PathType::USERS_DB));
        // The trigger aborts the insert of hv user 35, and the whole batch of 33, 34 and 35 is
        // rolled back. The batch containing id 0 is refused, and its 36 is not kept either.
        other.exec(
            "CREATE TRIGGER refuse BEFORE INSERT ON users WHEN NEW.hv_user_id=35 "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
    EXPECT_ANY_THROW(service().addUsers({33, 34, 35}));
    EXPECT_THROW(service().addUsers({36, 0}), Qmsy::DB::SelectException);

    const auto rows = service().listAllUsers();
    ASSERT_EQ(2u, rows->size());
    EXPECT_EQ(31, (*rows)[0].getHvUserId());
    EXPECT_EQ(32, (*rows)[1].getHvUserId());
    // Only 31 and 32 remain, in that order, and added rows are stored disabled.
    EXPECT_EQ(Users::STATUS_DISABLED, (*rows)[1].getStatus());
}

TEST_F(UserServiceTest, NewUsersFilesHoldTheirTablesAndOneCalendarAccount) {
    // Calling twice must not duplicate anything: each table exists once, and the user file has a
    // single row.
    service().createUserFiles(8);
    service().createUserFiles(8);
    for (const char* table : {"calendar", "calendar_link", "halverns_user", "user"}) {
        OtherConnection other(userFile(8, table));
        EXPECT_EQ(1, other.integer(std::string("SELECT count(*) FROM sqlite_master WHERE name='") +
                                   table + "'"))
            << table;
    }
    OtherConnection user(userFile(8, "user"));
    // The one row is the current calendar account, status 10, for users id 8.
    EXPECT_EQ("1|10|8", user.text("SELECT count(*) || '|' || status || '|' || users_id FROM user"));
    EXPECT_EQ(User::STATUS_CURRENT, service().findUser(8)->getStatus());
    EXPECT_THROW(service().createUserFiles(0), Qmsy::DB::SelectException);
}

}  // namespace
