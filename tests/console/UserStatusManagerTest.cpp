/*
 * Tests for UserStatusManager, which turns groupware users (HvTUser) into Users rows, enables or
 * disables them and lists them. registerUsers appends one entry to getUsers() for each user whose
 * id parses as a number. It creates a disabled row, its part files and an account only for ids
 * with no stored row yet. setEnabled and applyStatuses change statuses, with applyStatuses taking
 * each user's lock, skipping busy users and throwing for them only after the others are saved. The
 * tests read the results back through the fixture's userService() and log.
 */
#include "console/UserStatusManager.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "runtime/Exception.h"
#include "store/PathResolver.h"
#include "store/User.h"
#include "store/UserService.h"
#include "store/Users.h"
#include "tests/console/ConsoleFixture.h"

namespace {

using Qmsy::CGI::UserStatusManager;
using Qmsy::Entity::HvTUser;
using QmsyTest::sjis;

// Builds the groupware users in list order with string ids, because registerUsers itself has to
// parse those ids as numbers.
std::vector<HvTUser> groupwareUsers(const std::vector<std::pair<std::string, std::string>>& list) {
    std::vector<HvTUser> users;
    for (const auto& [id, name] : list) {
        HvTUser user;
        user.setId(id);
        user.setName(name);
        users.push_back(user);
    }
    return users;
}

class UserStatusManagerTest : public QmsyTest::ConsoleTest {};

TEST_F(UserStatusManagerTest, RegistrationCreatesDisabledRowsAndFilesOnce) {
    const auto users = groupwareUsers({{"11", "山田 太郎"}, {"12", "佐藤 花子"}});
    UserStatusManager manager;
    manager.registerUsers(users);
    ASSERT_EQ(2u, manager.getUsers().size());
    EXPECT_EQ("山田 太郎", manager.getUsers()[0].getUserName());
    EXPECT_EQ(12, manager.getUsers()[1].getHvUserId());
    for (const Qmsy::DB::Users& row : manager.getUsers()) {
        // New rows start disabled with status 0.
        EXPECT_EQ(0, row.getStatus());
        const std::string part = std::to_string(row.getId());
        for (int32_t type :
             {PathType::CALENDAR_DB, PathType::CALENDAR_LINK_DB, PathType::HALVERNS_USER_DB}) {
            EXPECT_TRUE(std::filesystem::exists(PathResolver::getPartPath(type, part))) << type;
        }
        const auto account = userService().findUser(row.getId());
        // A non-zero id means an account exists; only a current user account is created, and no
        // halverns user.
        EXPECT_NE(0, account->getId());
        EXPECT_EQ(Qmsy::DB::User::STATUS_CURRENT, account->getStatus());
        EXPECT_EQ(0, userService().findHalvernsUser(row.getId())->getId());
    }
    const int32_t firstId = manager.getUsers()[0].getId();

    manager.registerUsers(users);
    // Registering again appends to the list rather than replacing it, and entry 2 reuses the first
    // row.
    ASSERT_EQ(4u, manager.getUsers().size());
    EXPECT_EQ(firstId, manager.getUsers()[2].getId());
    // A second registration of the same users creates no further accounts.
    EXPECT_EQ(2u, userService().listUsers(0, 0, 0)->size());
}

TEST_F(UserStatusManagerTest, ExistingRowsAreCollectedUnchanged) {
    const int32_t id = addUsersRow(20, 21);
    UserStatusManager manager;
    manager.registerUsers(groupwareUsers({{"20", "高橋 美咲"}}));
    ASSERT_EQ(1u, manager.getUsers().size());
    EXPECT_EQ(id, manager.getUsers()[0].getId());
    EXPECT_EQ(21, manager.getUsers()[0].getStatus());
    // findUser returning id 0 means no account is created for a row that was already stored.
    EXPECT_EQ(0, userService().findUser(id)->getId()) << "nothing is created for a known user";
}

TEST_F(UserStatusManagerTest, IdsThatAreNoNumberArePassedOver) {
    UserStatusManager manager;
    // Only "+31" parses; letters, the empty id and "3 " with a trailing space are skipped and
    // logged.
    manager.registerUsers(groupwareUsers({{"abc", "x"}, {"", "y"}, {"+31", "z"}, {"3 ", "w"}}));
    ASSERT_EQ(1u, manager.getUsers().size());
    EXPECT_EQ(31, manager.getUsers()[0].getHvUserId());
    EXPECT_NE(std::string::npos, logText().find("user is skipped: abc"));
}

TEST_F(UserStatusManagerTest, EnablingAndDisabling) {
    const struct {
        int32_t status;
        int32_t requested;
        int32_t expected;
        bool written;
    } cases[] = {
        {0, 10, 10, true},   {0, 1, 10, true},    {5, 10, 10, true}, {10, 10, 10, false},
        {20, 10, 20, false}, {21, 10, 21, false}, {10, 0, 0, true},  {20, 0, 0, true},
        {21, 0, 0, true},    {0, 0, 0, false},    {9, 0, 9, false},
    };
    int32_t hvUserId = 100;
    for (const auto& c : cases) {
        // Each case gets its own HvUserId from 101 up, so the rows of earlier cases are never
        // matched.
        ++hvUserId;
        addUsersRow(hvUserId, c.status);
        auto row = userService().findUsersByHvUserId(hvUserId);
        // The mark makes countLogLines count only the lines written during this case.
        const std::size_t mark = logMark();
        UserStatusManager manager;
        manager.setEnabled(*row, c.requested);
        EXPECT_EQ(c.expected, row->getStatus()) << c.status << " / " << c.requested;
        // The passed row and the stored row must both hold the new status.
        EXPECT_EQ(c.expected, userService().findUsersByHvUserId(hvUserId)->getStatus());
        // The trailing comma in the pattern keeps, for example, 101 from matching the line of
        // 1010.
        EXPECT_EQ(c.written ? 1 : 0,
                  countLogLines("HvUserId: " + std::to_string(hvUserId) + ",", mark))
            << c.status << " / " << c.requested;
    }
}

TEST_F(UserStatusManagerTest, BusyUsersAreSkippedAndReportedAfterTheOthers) {
    UserStatusManager manager;
    manager.registerUsers(groupwareUsers({{"1", "a"}, {"2", "b"}, {"3", "c"}, {"4", "d"}}));
    const int32_t busyId = manager.getUsers()[1].getId();
    const std::string lock = Qmsy::Service::UserService::getLockPath(busyId);
    // Another holder's "B" makes the second user busy.
    std::filesystem::create_directories(lock + "/B");

    try {
        // Pairs are HvUserId and requested status; 99 has no row and raises nothing of its own.
        manager.applyStatuses({{1, 10}, {2, 10}, {3, 10}, {99, 10}});
        FAIL() << "the busy user must be reported";
    } catch (const Qmsy::Exception& e) {
        EXPECT_EQ(sjis("他のユーザーが設定変更中であるため利用状態を無効にすることができません。"
                       "時間を置いて再操作を行ってください。"),
                  e.message());
    }
    // The busy user 2 is left disabled, and user 4, which was not requested, is unchanged.
    const std::pair<int, int> expected[] = {{1, 10}, {2, 0}, {3, 10}, {4, 0}};
    for (const auto& [hvUserId, status] : expected) {
        EXPECT_EQ(status, userService().findUsersByHvUserId(hvUserId)->getStatus()) << hvUserId;
    }
    EXPECT_EQ(10, manager.getUsers()[0].getStatus()) << "the list holds the new statuses";
    EXPECT_TRUE(std::filesystem::is_directory(lock + "/B")) << "another holder's lock stays";
    // The locks taken for the users that were changed are released again.
    for (int index : {0, 2}) {
        EXPECT_FALSE(std::filesystem::exists(
            Qmsy::Service::UserService::getLockPath(manager.getUsers()[index].getId())));
    }

    // With no busy user among the requests, applyStatuses returns without throwing.
    manager.applyStatuses({{1, 0}, {3, 0}});
    EXPECT_EQ(0, userService().findUsersByHvUserId(1)->getStatus());
    EXPECT_EQ(0, userService().findUsersByHvUserId(3)->getStatus());
}

// The synchronisation program changes rows between the listing and the change (under its
// own lock, released before the change): the change starts from the row as stored.
TEST_F(UserStatusManagerTest, ChangesStartFromTheRowAsStoredNotAsListed) {
    UserStatusManager manager;
    manager.registerUsers(groupwareUsers({{"1", "a"}, {"2", "b"}}));
    auto& service = userService();
    auto changed = service.findUsersByHvUserId(1);
    // The trigger and the status of 21 are written after the listing, as the synchronisation
    // program would write them.
    changed->setTrigger(10);
    service.saveUsers(*changed);
    auto refused = service.findUsersByHvUserId(2);
    refused->setStatus(21);
    service.saveUsers(*refused);

    manager.applyStatuses({{1, 10}, {2, 10}});
    const auto first = service.findUsersByHvUserId(1);
    EXPECT_EQ(10, first->getStatus());
    EXPECT_EQ(10, first->getTrigger()) << "the program's trigger is kept";
    // Status 21 already counts as enabled, so enabling leaves the stored value alone.
    EXPECT_EQ(21, service.findUsersByHvUserId(2)->getStatus()) << "enabling keeps 21";
    EXPECT_EQ(10, manager.getUsers()[0].getTrigger()) << "the list holds the stored row";
    EXPECT_EQ("a", manager.getUsers()[0].getUserName());
}

TEST_F(UserStatusManagerTest, ListingAllOrEnabledRows) {
    for (const auto& [hvUserId, status] :
         std::vector<std::pair<int, int>>{{1, 0}, {2, 9}, {3, 10}, {4, 20}, {5, 21}}) {
        addUsersRow(hvUserId, status);
    }
    UserStatusManager manager;
    // Only rows for which isEnabled is true come back, that is statuses 10, 20 and 21, in HvUserId
    // order.
    const auto enabled = manager.listUsers(true);
    std::vector<int32_t> numbers;
    for (const auto& user : *enabled) {
        numbers.push_back(user.getHvUserId());
        EXPECT_TRUE(user.isEnabled());
    }
    EXPECT_EQ((std::vector<int32_t>{3, 4, 5}), numbers);
    EXPECT_EQ(5u, manager.listUsers(false)->size());
    // Listing does not fill the list that registerUsers builds.
    EXPECT_TRUE(manager.getUsers().empty());
}

TEST_F(UserStatusManagerTest, ModelUserSavesItsStatus) {
    const int32_t id = addUsersRow(7, 20);
    // The model loads the row by its database id, not by HvUserId.
    Qmsy::CGI::Model::User user(id);
    EXPECT_TRUE(user.isEnabled());
    user.setStatus(0);
    EXPECT_EQ(20, userService().findUsersById(id)->getStatus()) << "in memory until saved";
    user.save();
    EXPECT_EQ(0, userService().findUsersById(id)->getStatus());
}

TEST_F(UserStatusManagerTest, RepeatedAndKnownNumbersKeepTheirRowsInListOrder) {
    const int32_t known = addUsersRow(40, 10);
    UserStatusManager manager;
    manager.registerUsers(groupwareUsers({{"41", "a"}, {"40", "b"}, {"41", "c"}, {"42", "d"}}));
    ASSERT_EQ(4u, manager.getUsers().size());
    // A repeated number maps to one row, while each entry keeps the name from its own list item.
    EXPECT_EQ(manager.getUsers()[0].getId(), manager.getUsers()[2].getId());
    EXPECT_EQ("c", manager.getUsers()[2].getUserName());
    EXPECT_EQ(known, manager.getUsers()[1].getId());
    EXPECT_EQ(10, manager.getUsers()[1].getStatus());
    EXPECT_EQ(42, manager.getUsers()[3].getHvUserId());
    // Only the rows for 41 and 42 are new, giving three rows together with the known 40.
    EXPECT_EQ(3u, userService().listUsers(0, 0, 0)->size());
    EXPECT_EQ(0, userService().findUser(known)->getId()) << "nothing is created for a known user";
    // The account is created for the new number 42 only.
    EXPECT_NE(0, userService().findUser(manager.getUsers()[3].getId())->getId());
}

}  // namespace
