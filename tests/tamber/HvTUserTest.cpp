/*
 * Checks the groupware user entity: its text form, which hides the password and session values,
 * its value copying, and the calls that read and write its users row and stored account through
 * the user service. Plain tests need no store. The fixture roots the service manager in a
 * temporary directory and writes an ini so the logger records trace lines, then inserts rows, so
 * status changes and log lines can be read back. A sync users id above zero is needed for any
 * store call; otherwise the calls return false without touching the store or the log.
 */
#include "client/tamber/entity/HvTUser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "runtime/Ms932.h"
#include "store/HalvernsUser.h"
#include "store/ServiceManager.h"
#include "store/Users.h"
#include "tests/tamber/TamberFixture.h"

using Qmsy::toMs932;

namespace {

using Qmsy::Entity::HvTUser;

std::string textOf(const HvTUser& user) {
    std::ostringstream out;
    out << user;
    return out.str();
}

// A fresh user has syncUsersId -1, which counts as no users row, and no organization.
TEST(HvTUserTest, FreshUserHasNoUsersRow) {
    const HvTUser user;
    EXPECT_EQ("{id=, syncUsersId=-1, loginId=, name=, accessAdd=, unit=, openPerm=, level=}",
              textOf(user));
    EXPECT_FALSE(user.hasUsersRow());
    EXPECT_FALSE(user.hasOrganization());
}

// Zero counts as no row as well; only ids above zero do.
TEST(HvTUserTest, UsersRowOnlyAboveZero) {
    HvTUser user;
    for (const int32_t id : {-1, 0, 1, 42}) {
        user.setSyncUsersId(id);
        EXPECT_EQ(id > 0, user.hasUsersRow()) << id;
    }
}

// Password, rssId and sToken are set to texts the output must not contain; hasOrganization is set
// yet never appears.
TEST(HvTUserTest, TextFormShowsTheNameInMs932AndNoSecrets) {
    HvTUser user;
    user.setId("3");
    user.setSyncUsersId(5);
    user.setLoginId("taro");
    user.setPassword("secret-pw");
    user.setRssId("session-id");
    user.setSToken("session-token");
    user.setName("山田 太郎");
    user.setLevel("1");
    user.setHasOrganization(true);
    const std::string text = textOf(user);
    EXPECT_EQ("{id=3, syncUsersId=5, loginId=taro, name=" + toMs932("山田 太郎") +
                  ", accessAdd=, unit=, openPerm=, level=1}",
              text);
    EXPECT_EQ(std::string::npos, text.find("secret"));
    EXPECT_EQ(std::string::npos, text.find("session"));
}

TEST(HvTUserTest, CopiesAreIndependentValues) {
    HvTUser user;
    user.setRssId("s1");
    HvTUser copy = user;
    copy.setRssId("s2");
    EXPECT_EQ("s1", user.getRssId());
    EXPECT_EQ("s2", copy.getRssId());
}

// A user with a users row (status 10) and, when asked for, a stored groupware account.
class HvTUserRowTest : public QmsyTest::TamberTest {
  protected:
    // The ini with empty settings also configures the logger, so logText has the trace lines.
    void SetUp() override {
        TamberTest::SetUp();
        writeIni("");
    }

    // The process-wide user service, whose base TamberTest::SetUp set to the fixture's directory.
    Qmsy::Service::UserService& service() {
        return Qmsy::Service::ServiceManager::getInstance().getUserService();
    }
    // Inserts a users row and returns its id.
    int32_t addUsersRow(int32_t hvUserId, int32_t status) {
        Qmsy::DB::Users row;
        row.setHvUserId(hvUserId);
        row.setStatus(status);
        service().saveUsers(row);
        // The id is assigned on save, so it is read back by hvUserId; each row in one test needs
        // its own hvUserId.
        return service().findUsersByHvUserId(hvUserId)->getId();
    }
    // Stores an account with its own login, password and an old session, so tests can see which of
    // them storeAuthInfo replaces.
    void addAccount(int32_t usersId) {
        Qmsy::DB::HalvernsUser account;
        account.setUsersId(usersId);
        account.setLoginId("taro");
        account.setPassword("stored-pw");
        account.setRssId("old-session");
        account.setStoken("old-token");
        service().saveHalvernsUser(account);
    }
    int32_t statusOf(int32_t usersId) { return service().findUsersById(usersId)->getStatus(); }
};

// For -1 and 0 every call returns false, no users file appears in the store and nothing is logged.
TEST_F(HvTUserRowTest, UserWithoutUsersRowTouchesNothing) {
    for (const int32_t id : {-1, 0}) {
        HvTUser user;
        user.setSyncUsersId(id);
        EXPECT_FALSE(user.isUsersStatus(0)) << id;
        EXPECT_FALSE(user.updateUsersStatus(20)) << id;
        EXPECT_FALSE(user.setAuthErrorStatus()) << id;
        EXPECT_FALSE(user.setSyncEnabledStatus()) << id;
        EXPECT_FALSE(user.storeAuthInfo()) << id;
    }
    EXPECT_FALSE(std::filesystem::exists(dir_.file("qmsy/data/users/users")));
    EXPECT_EQ("", logText());
}

TEST_F(HvTUserRowTest, StatusOfTheUsersRow) {
    HvTUser user;
    // 10 is the starting status; setAuthErrorStatus writes 21 and setSyncEnabledStatus writes 20.
    user.setSyncUsersId(addUsersRow(501, 10));
    EXPECT_TRUE(user.isUsersStatus(10));
    EXPECT_FALSE(user.isUsersStatus(21));

    EXPECT_TRUE(user.setAuthErrorStatus());
    EXPECT_EQ(21, statusOf(user.getSyncUsersId()));
    // Each status write saves and logs even when unchanged, so two calls give two trace lines.
    EXPECT_TRUE(user.setAuthErrorStatus()) << "saved again though unchanged";
    EXPECT_TRUE(user.isUsersStatus(21));
    EXPECT_EQ(2u, QmsyTest::occurrences(
                      logText(), "[T][test] - USERSID[" + std::to_string(user.getSyncUsersId()) +
                                     "] " + toMs932("DB の users の status を更新")));
    EXPECT_TRUE(user.setSyncEnabledStatus());
    EXPECT_EQ(20, statusOf(user.getSyncUsersId()));
}

TEST_F(HvTUserRowTest, MissingUsersRowIsLogged) {
    addUsersRow(501, 10);
    HvTUser user;
    user.setSyncUsersId(99);
    // No row has id 99; each of the two lookups logs one error line.
    EXPECT_FALSE(user.isUsersStatus(0));
    EXPECT_FALSE(user.updateUsersStatus(20));
    EXPECT_EQ(
        2u, QmsyTest::occurrences(logText(), "[E][test] - USERSID[99] " +
                                                 toMs932("ユーザアカウントの取得が失敗しました")));
}

// Only rssId and sToken reach the account, while the stored password and login stay. Status 21
// becomes 20, and the log names the update without the values.
TEST_F(HvTUserRowTest, StoreAuthInfoWritesTheNewSession) {
    HvTUser user;
    user.setSyncUsersId(addUsersRow(501, 21));
    addAccount(user.getSyncUsersId());
    user.setRssId("new-session");
    user.setSToken("new-token");
    user.setPassword("other-pw");
    EXPECT_TRUE(user.storeAuthInfo());
    EXPECT_EQ(20, statusOf(user.getSyncUsersId()));
    const auto account = service().findHalvernsUser(user.getSyncUsersId());
    EXPECT_EQ("new-session", account->getRssId());
    EXPECT_EQ("new-token", account->getStoken());
    EXPECT_EQ("stored-pw", account->getPassword());
    EXPECT_EQ("taro", account->getLoginId());
    const std::string log = logText();
    EXPECT_NE(std::string::npos,
              log.find(toMs932("DB の halvernsuser の rssId, sToken を最新の情報に更新")));
    EXPECT_EQ(std::string::npos, log.find("new-session"));
    EXPECT_EQ(std::string::npos, log.find("new-token"));
}

// A login turns only a refused row (21) back into synchronisation on; any other status stays.
TEST_F(HvTUserRowTest, StoreAuthInfoTurnsOnlyARefusedRowBackOn) {
    const struct {
        int32_t before;
        int32_t after;
    } cases[] = {{0, 0}, {10, 10}, {11, 11}, {20, 20}, {21, 20}, {22, 22}};
    int32_t hvUserId = 600;
    // hvUserId is advanced per row so addUsersRow reads back the row just saved.
    for (const auto& c : cases) {
        HvTUser user;
        user.setSyncUsersId(addUsersRow(++hvUserId, c.before));
        addAccount(user.getSyncUsersId());
        user.setRssId("s");
        EXPECT_TRUE(user.storeAuthInfo()) << c.before;
        EXPECT_EQ(c.after, statusOf(user.getSyncUsersId())) << c.before;
    }
}

// The status change does not depend on the account. With none stored, storeAuthInfo returns false
// and logs an error, yet the row is 20, and the account lookup yields an empty one with id 0.
TEST_F(HvTUserRowTest, StoreAuthInfoWithoutAccountStillTurnsTheRowBackOn) {
    HvTUser user;
    user.setSyncUsersId(addUsersRow(501, 21));
    user.setRssId("s");
    EXPECT_FALSE(user.storeAuthInfo());
    EXPECT_EQ(20, statusOf(user.getSyncUsersId()));
    EXPECT_EQ(0, service().findHalvernsUser(user.getSyncUsersId())->getId());
    EXPECT_NE(std::string::npos,
              logText().find("[E][test] - USERSID[" + std::to_string(user.getSyncUsersId()) + "] " +
                             toMs932("ユーザアカウントの取得が失敗しました")));
}

// isUsersSyncOn holds for status 20 and above, and is false for a missing row and for no row.
TEST_F(HvTUserRowTest, SynchronisationOnFromStatus20) {
    const struct {
        int32_t status;
        bool on;
    } cases[] = {{0, false}, {10, false}, {19, false}, {20, true}, {21, true}, {30, true}};
    int32_t hvUserId = 700;
    for (const auto& c : cases) {
        HvTUser user;
        user.setSyncUsersId(addUsersRow(++hvUserId, c.status));
        EXPECT_EQ(c.on, user.isUsersSyncOn()) << c.status;
    }
    HvTUser missing;
    missing.setSyncUsersId(99);
    EXPECT_FALSE(missing.isUsersSyncOn());
    HvTUser none;
    EXPECT_FALSE(none.isUsersSyncOn());
}

}  // namespace
