// The synchronisation program's stand-in (standin/sync) meets the store as the real program
// does: the same tables, log rows the log service reads, and lock directories both sides see.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/Ms932.h"
#include "store/LogService.h"
#include "store/PathResolver.h"
#include "store/ServiceManager.h"
#include "store/UserService.h"
#include "store/Users.h"
#include "store/jrv/src/LogDAO.h"
#include "store/jrv/src/UsersDAO.h"
#include "tests/store/StoreFixture.h"
#include "tests/support/ChildProcess.h"

namespace {

using Qmsy::Service::ServiceManager;
using Qmsy::Service::UserService;

// A window that reaches back past every seeded row, whatever today's date.
constexpr int32_t ALL_DAYS = -100000;

class SyncStandinTest : public QmsyTest::StoreTest {
  protected:
    // Runs the stand-in's command line on this test's install root.
    QmsyTest::ChildResult sync(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {QMSY_PYTHON, QMSY_SYNC_STANDIN, "--root", dir_.path()};
        argv.insert(argv.end(), args.begin(), args.end());
        return QmsyTest::runChild(argv);
    }

    static UserService& users() { return ServiceManager::getInstance().getUserService(); }
};

std::string tableSql(const std::string& path, const std::string& table) {
    QmsyTest::OtherConnection db(path);
    return db.text("SELECT sql FROM sqlite_master WHERE name='" + table + "'");
}

TEST_F(SyncStandinTest, ItsTablesAndRowsAreTheStores) {
    ASSERT_EQ(0, sync({"add", "7", "--status", "20"}).status);
    ASSERT_EQ(0,
              sync({"seed-history", "--users", "2", "3", "--now", "2024-03-01 02:00:00"}).status);
    EXPECT_EQ(Qmsy::DB::UsersDAO().createTableSql(),
              tableSql(PathResolver::getPath(PathType::USERS_DB), "users"));
    EXPECT_EQ(Qmsy::DB::LogDAO().createTableSql(),
              tableSql(PathResolver::getTwoPartPath(PathType::USER_LOG_DB, "202403", "2"), "log"));

    const auto row = users().findUsersByHvUserId(7);
    EXPECT_EQ(20, row->getStatus());
    row->setTrigger(10);
    users().saveUsers(*row);
    EXPECT_NE(std::string::npos, sync({"requests"}).output.find("\"hv_user_id\": 7"));

    // March and February of the user's files, and the system files: levels and types are
    // numbers the filters compare, messages are MS932 text.
    setLocalTime("2024-03-01 02:00:00");
    auto& log = ServiceManager::getInstance().getLogService();
    EXPECT_EQ(9, log.countForUser(2, 30, 30, ALL_DAYS));
    EXPECT_EQ(11, log.countForUser(2, 30, 20, ALL_DAYS));
    EXPECT_EQ(4, log.countForUser(3, 30, 30, ALL_DAYS));
    EXPECT_EQ(15, log.countAll(20, 30, ALL_DAYS));
    EXPECT_EQ(13, log.countAll(30, 30, ALL_DAYS));
    const auto newest = log.listForUser(2, 30, 30, 1, 0, ALL_DAYS);
    ASSERT_EQ(1u, newest->size());
    EXPECT_EQ("2024-03-01 01:00:00", (*newest)[0].getUpdateDatetime());
    EXPECT_EQ(Qmsy::toMs932("同期処理が完了しました。（追加 3 件、更新 1 件、削除 0 件）"),
              (*newest)[0].getMessage());
    EXPECT_EQ("qmsy-sync", (*newest)[0].getProcess());
}

TEST_F(SyncStandinTest, EachSideSeesTheOthersLock) {
    ASSERT_EQ(0, sync({"lock", "5"}).status);
    EXPECT_TRUE(users().isLocked(5, UserService::LOCK_ANY));
    EXPECT_TRUE(users().isLocked(5, UserService::LOCK_SYNC));
    EXPECT_FALSE(users().tryLock(5, UserService::LOCK_CONSOLE));
    EXPECT_EQ(UserService::UNLOCK_HELD_BY_OTHER, users().unlock(5, UserService::LOCK_CONSOLE));
    EXPECT_EQ("100\n", sync({"unlock", "5"}).output);
    EXPECT_FALSE(users().isLocked(5, UserService::LOCK_ANY));

    ASSERT_TRUE(users().tryLock(5, UserService::LOCK_CONSOLE));
    EXPECT_EQ(1, sync({"lock", "5"}).status);
    EXPECT_EQ("102\n", sync({"unlock", "5"}).output);
    EXPECT_EQ("100\n", sync({"unlock", "5", "--kind", "A"}).output);
    EXPECT_FALSE(users().isLocked(5, UserService::LOCK_ANY));
}

}  // namespace
