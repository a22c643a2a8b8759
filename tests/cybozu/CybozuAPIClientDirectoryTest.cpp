// The directory operations against the stand-in: the login lookup, user information, all
// users, the user counts with the pages cut from them, the organisations.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client/cybozu/CybozuAPIClient.h"
#include "client/cybozu/api/CybozuAPIUserInfoResponse.h"
#include "runtime/Exception.h"
#include "runtime/Ms932.h"
#include "tests/cybozu/CybozuFixture.h"

using Qmsy::toMs932;

namespace {

using Qmsy::Entity::HvTGroup;
using Qmsy::Entity::HvTUser;
using QmsyTest::cybozuUser;
using QmsyTest::InspectedCybozuClient;

using QmsyTest::PARSE_FAILED;

// 25 users "s01" .. "s25" (ids 101 ..) in the organisation 10, two users in none and an
// organisation without members, beside the standard users.
std::string directorySeed() {
    std::string users;
    for (int i = 1; i <= 25; ++i) {
        const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
        users += R"({"login": "s)" + n + R"(", "password": "pw", "name": "営業 )" + n +
                 R"(", "id": ")" + std::to_string(100 + i) + R"(", "organizations": ["10"]},)";
    }
    return R"({"organizations": [{"key": "sales", "id": "10", "name": "営業部"},
                                 {"key": "empty", "id": "12", "name": "空の組織"}],
               "users": [)" +
           users + R"(
                 {"login": "taro", "password": "pw", "name": "山田 太郎", "id": "2",
                  "organizations": ["sales"]},
                 {"login": "lone1", "password": "pw", "name": "一人 一郎", "id": "201"},
                 {"login": "lone2", "password": "pw", "name": "一人 二郎", "id": "202"}]})";
}

std::vector<std::string> idsOf(const std::vector<HvTUser>& users) {
    std::vector<std::string> ids;
    for (const HvTUser& user : users) {
        ids.push_back(user.getId());
    }
    return ids;
}

class CybozuAPIClientDirectoryTest : public QmsyTest::CybozuTransportTest {};

// The password holds &, < and >, and the lookup still succeeds; authenticate writes the found id
// into the user passed in, and a refused user keeps an empty id.
TEST_P(CybozuAPIClientDirectoryTest, LoginLookupSetsTheCybozuId) {
    useStandin();
    InspectedCybozuClient client;
    HvTUser taro = cybozuUser("taro", "taro &<pass>");
    EXPECT_TRUE(client.authenticate(taro));
    EXPECT_EQ("2", taro.getId());
    HvTUser yamada = cybozuUser("山田", "");
    EXPECT_TRUE(client.authenticate(yamada));
    EXPECT_EQ("3", yamada.getId());

    HvTUser refused = cybozuUser("taro", "wrong");
    EXPECT_FALSE(client.authenticate(refused));
    EXPECT_EQ("", refused.getId());
    // The log is written in MS932, so expected text goes through toMs932; the log shows a line
    // break as the two characters backslash and n, while exception messages keep a real newline.
    const std::string log = logText();
    EXPECT_NE(std::string::npos, log.find("USERSID[-1] " + toMs932("▼ユーザ認証API問い合せ開始")));
    EXPECT_NE(std::string::npos,
              log.find("USERSID[-1] " + toMs932("ユーザ認証API問い合わせが成功")));
    EXPECT_NE(std::string::npos,
              log.find("USERSID[-1] " + toMs932("ユーザ認証API問い合わせが失敗\\n19108: ")));
}

TEST_P(CybozuAPIClientDirectoryTest, UserInformationAllUsersAndOrganisations) {
    // Users 1 and 3 are at level "1" and taro at "0"; user 3's login is 山田, as the first test's
    // lookup shows.
    useStandin("ADMINISTRATORS=admin," + toMs932("山田"));
    InspectedCybozuClient client;
    const HvTUser taro = cybozuUser("taro", "taro &<pass>");
    const struct {
        int32_t id;
        const char* name;
        const char* level;
    } cases[] = {{1, "管理 花子", "1"}, {2, "山田 太郎", "0"}, {3, "山田 三郎", "1"}};
    for (const auto& c : cases) {
        // getUserInfo gives a name and a level, but never the id or a sync id: the id stays empty
        // and the sync id stays -1.
        const HvTUser info = client.getUserInfo(taro, c.id);
        EXPECT_EQ(c.name, info.getName()) << c.id;
        EXPECT_EQ(c.level, info.getLevel()) << c.id;
        EXPECT_EQ("", info.getId()) << c.id;
        EXPECT_EQ(-1, info.getSyncUsersId()) << c.id;
    }
    // The unknown id 99 throws, and the message joins the failure line to PARSE_FAILED.
    try {
        client.getUserInfo(taro, 99);
        ADD_FAILURE() << "no exception";
    } catch (const Qmsy::Exception& e) {
        EXPECT_EQ("USERSID[-1] " + toMs932("ユーザ情報取得API問い合わせが失敗\n") + PARSE_FAILED,
                  e.message());
    }

    // loadUserInfo fills in the user by its own id and returns false for an unknown one, leaving
    // the name empty.
    HvTUser self = taro;
    self.setId("2");
    EXPECT_TRUE(client.loadUserInfo(self));
    EXPECT_EQ("山田 太郎", self.getName());
    EXPECT_EQ("0", self.getLevel());
    HvTUser unknown = taro;
    unknown.setId("99");
    EXPECT_FALSE(client.loadUserInfo(unknown));
    EXPECT_EQ("", unknown.getName());

    // Clearing the log first means actions() lists only the two steps of getAllUsers: the
    // versions, then the users by id.
    clearRequestLog();
    const auto users = client.getAllUsers(taro);
    EXPECT_EQ((std::vector<std::string>{"1", "2", "3"}), idsOf(users));
    ASSERT_EQ(3u, users.size());
    EXPECT_EQ("管理 花子", users[0].getName());
    EXPECT_TRUE(users[1].hasOrganization());
    EXPECT_FALSE(users[2].hasOrganization());
    EXPECT_EQ((std::vector<std::string>{"BaseGetUserVersions", "BaseGetUsersById"}), actions());

    // The members count comes as a string, the telephone stays empty, and no group carries
    // subgroups.
    const auto groups = client.getGroups(taro);
    ASSERT_EQ(2u, groups.size());
    const struct {
        const char* id;
        const char* name;
        const char* members;
    } expected[] = {{"10", "営業部", "2"}, {"11", "開発部", "1"}};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(expected[i].id, groups[i].getId());
        EXPECT_EQ(expected[i].name, groups[i].getName());
        EXPECT_EQ(expected[i].members, groups[i].getAssignCount());
        EXPECT_EQ("", groups[i].getTel());
        EXPECT_TRUE(groups[i].getSubGroups().empty());
    }
}

// With this seed, organisation 10 has 25 members plus taro (26), "0" has lone1 and lone2 (2), and
// every user makes 28.
TEST_P(CybozuAPIClientDirectoryTest, CountsAndThePagesCutFromThem) {
    useStandin("", directorySeed());
    InspectedCybozuClient client;
    const HvTUser taro = cybozuUser("taro", "pw");
    const struct {
        const char* group;
        int32_t count;
        std::vector<std::string> actions;
        const char* counted;
    } counts[] = {
        {"all", 28, {"BaseGetUserVersions"}, "all"},
        {"", 28, {"BaseGetUserVersions"}, "all"},
        {"0", 2, {"BaseGetUserVersions", "BaseGetUsersById"}, "0"},
        {"10", 26, {"BaseGetOrganizationsById"}, "10"},
        {"12", 0, {"BaseGetOrganizationsById"}, "12"},
    };
    // Each count caches the ids it counted under its group, "" being cached as "all". "0" needs
    // the versions and the users by id, while an organisation needs only BaseGetOrganizationsById.
    for (const auto& c : counts) {
        clearRequestLog();
        EXPECT_EQ(c.count, client.getUsersCount(taro, c.group)) << c.group;
        EXPECT_EQ(c.actions, actions()) << c.group;
        EXPECT_EQ(std::optional<std::string>(c.counted), client.getCachedGroupId()) << c.group;
        EXPECT_EQ(static_cast<size_t>(c.count), client.getCachedUserIds().size()) << c.group;
    }
    EXPECT_NE(std::string::npos,
              logText().find(toMs932("ユーザ件数取得API問い合わせが成功 件数：0")));
    // The last request is the count of organisation 12, whose parameters carry that organisation's
    // id.
    const auto organisation = QmsyTest::textOf(standin().requestLog().back(), "parameters");
    EXPECT_EQ("<parameters><organization_id>12</organization_id></parameters>", organisation);

    // A page right after the count of its group uses the count; the next one counts again.
    EXPECT_EQ(26, client.getUsersCount(taro, "10"));
    // The page right after the count reuses its cached ids and asks only for the users by id: 101
    // to 110.
    clearRequestLog();
    const auto first = client.getUsers(taro, "10", 0, 10);
    EXPECT_EQ(10u, first.size());
    EXPECT_EQ("101", first.front().getId());
    EXPECT_EQ(std::vector<std::string>{"BaseGetUsersById"}, actions());
    clearRequestLog();
    // The second page counts again, because the client's last request was a page and not the
    // count.
    EXPECT_EQ("111", client.getUsers(taro, "10", 10, 10).front().getId());
    EXPECT_EQ((std::vector<std::string>{"BaseGetOrganizationsById", "BaseGetUsersById"}),
              actions());
    // The offset 20 leaves 26 - 20 = 6 ids: 121 to 125, then taro, so taro comes after the seeded
    // users in the cached order.
    const auto last = client.getUsers(taro, "10", 20, 10);
    EXPECT_EQ((std::vector<std::string>{"121", "122", "123", "124", "125", "2"}), idsOf(last));

    // Nothing to cut: no request.
    EXPECT_EQ(2, client.getUsersCount(taro, "0"));
    clearRequestLog();
    // A page past the end, a size of 0 or a negative size is empty, and none of them sends a
    // request.
    EXPECT_TRUE(client.getUsers(taro, "0", 2, 10).empty());
    EXPECT_TRUE(client.getUsers(taro, "0", 0, 0).empty());
    EXPECT_TRUE(client.getUsers(taro, "0", 0, -1).empty());
    EXPECT_TRUE(actions().empty());
    // The count of "0" is still cached, so this page of both lone users asks only for the users by
    // id.
    const auto alone = client.getUsers(taro, "0", 0, 5);
    ASSERT_EQ(2u, alone.size());
    EXPECT_EQ("一人 一郎", alone[0].getName());
    EXPECT_FALSE(alone[0].hasOrganization());
}

// The empty group id stands for every user, as "all" does: its pages are cut from a count of
// every user, made first unless the client's last request was that count.
TEST_P(CybozuAPIClientDirectoryTest, EmptyGroupIdPagesEveryUser) {
    // Each client here pages with the group id "".
    useStandin("", directorySeed());
    HvTUser taro = cybozuUser("taro", "pw");
    const std::vector<std::string> countThenPage = {"BaseGetUserVersions", "BaseGetUsersById"};
    const std::vector<std::string> firstFive = {"101", "102", "103", "104", "105"};

    // A fresh client has no cached count, so its first page of "" counts every user first.
    InspectedCybozuClient fresh;
    EXPECT_EQ(std::nullopt, fresh.getCachedGroupId());
    EXPECT_EQ(firstFive, idsOf(fresh.getUsers(taro, "", 0, 5))) << "a fresh client";
    EXPECT_EQ(countThenPage, actions());

    // After another group's count and any further request, never that group's users.
    InspectedCybozuClient client;
    // The count of "0" is cached, and the authentication that follows clears the cached group.
    EXPECT_EQ(2, client.getUsersCount(taro, "0"));
    EXPECT_TRUE(client.authenticate(taro));
    EXPECT_EQ(std::nullopt, client.getCachedGroupId());
    clearRequestLog();
    // The offset 25 of 28 leaves 3 ids, from every user and not from group "0".
    EXPECT_EQ((std::vector<std::string>{"2", "201", "202"}),
              idsOf(client.getUsers(taro, "", 25, 10)));
    EXPECT_EQ(countThenPage, actions());
    EXPECT_EQ(std::nullopt, client.getCachedGroupId()) << "the page's request ends the count";

    // A count of every user serves the next page of either name without counting again.
    for (const auto& [counted, paged] : {std::pair<const char*, const char*>{"all", ""},
                                         std::pair<const char*, const char*>{"", "all"}}) {
        EXPECT_EQ(28, client.getUsersCount(taro, counted));
        clearRequestLog();
        EXPECT_EQ(firstFive, idsOf(client.getUsers(taro, paged, 0, 5))) << counted;
        EXPECT_EQ(std::vector<std::string>{"BaseGetUsersById"}, actions()) << counted;
    }
}

// Each addFault here is limited by its count argument to one request.
TEST_P(CybozuAPIClientDirectoryTest, FailedCountKeepsTheCache) {
    useStandin();
    InspectedCybozuClient client;
    const HvTUser taro = cybozuUser("taro", "taro &<pass>");
    EXPECT_EQ(2, client.getUsersCount(taro, "10"));
    addFault({"missing", "--part", "returns", "--count", "1"});
    // A count that fails to parse returns 0 and logs the failure.
    EXPECT_EQ(0, client.getUsersCount(taro, "all"));
    EXPECT_NE(std::string::npos,
              logText().find(toMs932("ユーザ件数取得API問い合わせが失敗\\n") + PARSE_FAILED));
    // The failed count keeps the ids from the count before it but drops the cached group, so later
    // pages cannot be served from those ids.
    EXPECT_EQ((std::vector<std::string>{"1", "2"}), client.getCachedUserIds());
    EXPECT_EQ(std::nullopt, client.getCachedGroupId());

    // A page of another group counts that group first; its failed count fails the page
    // instead of serving the ids of the group counted before.
    EXPECT_EQ(2, client.getUsersCount(taro, "10"));
    addFault({"fault", "--action", "BaseGetOrganizationsById", "--count", "1"});
    clearRequestLog();
    try {
        client.getUsers(taro, "11", 0, 10);
        ADD_FAILURE() << "the users of group 10 were served for group 11";
    } catch (const Qmsy::Exception& e) {
        EXPECT_EQ("USERSID[-1] " + toMs932("ユーザ一覧情報取得API問い合わせが失敗\n"
                                           "ユーザ件数取得API問い合わせが失敗"),
                  e.message());
    }
    EXPECT_EQ(std::vector<std::string>{"BaseGetOrganizationsById"}, actions()) << "no page asked";
    // The end line is logged even when the operation fails.
    EXPECT_NE(std::string::npos, logText().find(toMs932("▲ユーザ一覧情報取得API問い合せ終了 (")));

    // The fault's code and diagnosis reach the exception as "30001: 止まっています", and getAllUsers
    // stops before its second step.
    addFault({"fault", "--action", "BaseGetUserVersions", "--code", "30001", "--diagnosis",
              "止まっています", "--count", "1"});
    try {
        client.getAllUsers(taro);
        ADD_FAILURE() << "no exception";
    } catch (const Qmsy::Exception& e) {
        EXPECT_EQ("USERSID[-1] " +
                      toMs932("ユーザ一覧情報取得API問い合わせが失敗\n30001: 止まっています"),
                  e.message());
    }
    EXPECT_EQ("BaseGetUserVersions", actions().back()) << "no second step";

    // An HTTP 503 throws from getGroups without the failure line, but the end line is still
    // logged.
    addFault({"status", "--status", "503", "--count", "1"});
    EXPECT_THROW(client.getGroups(taro), Qmsy::Exception);
    EXPECT_EQ(std::string::npos, logText().find(toMs932("組織情報取得API問い合わせが失敗")));
    EXPECT_NE(std::string::npos, logText().find(toMs932("▲組織情報取得API問い合せ終了 (")));
}

// Instantiates each TEST_P above once for each transport.
CYBOZU_BOTH_TRANSPORTS(CybozuAPIClientDirectoryTest);

class CybozuAPIUserInfoResponseTest : public QmsyTest::CybozuTest {};

// An entry matches only the exact login, case included. A space after a comma is kept, so "
// hanako" does not match, and an empty login is never an administrator, even when the list has
// empty entries.
TEST_F(CybozuAPIUserInfoResponseTest, AdministratorsAreLoginNamesBetweenBareCommas) {
    const struct {
        const char* settings;
        std::string login;
        const char* level;
    } cases[] = {
        {"ADMINISTRATORS=taro,hanako", "taro", "1"},
        {"ADMINISTRATORS=taro,hanako", "hanako", "1"},
        {"ADMINISTRATORS=taro, hanako", "taro", "1"},
        {"ADMINISTRATORS=taro, hanako", "hanako", "0"},
        {"", "taro", "0"},
        {"ADMINISTRATORS=", "", "0"},
        {"ADMINISTRATORS=taro,", "", "0"},
        {"ADMINISTRATORS=,,taro", "taro", "1"},
        {"ADMINISTRATORS=taro", "tar", "0"},
        {"ADMINISTRATORS=taro", "Taro", "0"},
    };
    for (const auto& c : cases) {
        // Each case writes its settings before it builds and parses its response.
        writeIni(c.settings);
        Qmsy::API::CybozuAPIUserInfoResponse response;
        response.parseEnvelope(
            "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
            "<base:BaseGetUsersByIdResponse xmlns:base=\"urn:b\"><returns><user key=\"5\" "
            "name=\"n\" login_name=\"" +
            c.login + "\"/></returns></base:BaseGetUsersByIdResponse></soap:Body></soap:Envelope>");
        // An envelope with a returns part parses to the status "ok".
        EXPECT_EQ("ok", response.getStatus());
        EXPECT_EQ(c.level, response.getLevel()) << c.settings << " / " << c.login;
    }
}

}  // namespace
