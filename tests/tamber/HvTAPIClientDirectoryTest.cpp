/*
 * Exercises HvTAPIClient's directory reads and checks each result against both the requests the
 * server logged and the client's log text. The reads covered are the group tree, user listings in
 * pages and slices, user counts and single-user information. Most tests seed the server through
 * useStandin with DIRECTORY and an ini line such as API_LOOP_NUM (the page size), make a fresh
 * client and log in as admin(); addFault then makes chosen later requests fail. The helpers tree
 * and ids flatten results into strings, so one comparison covers both order and nesting, and the
 * fixture's requests turns the request log into one string per request of one command. The
 * parameterised suite runs for both Bool values named by transportName, and the scripted suite
 * replays fixed HTTP answers to reach a dropped connection and a looping tree.
 */
#include <cerrno>
#include <regex>

#include "client/tamber/HvTAPIClient.h"
#include "runtime/Exception.h"
#include "runtime/Ms932.h"
#include "tests/support/ScriptedHttpServer.h"
#include "tests/tamber/TamberFixture.h"

using Qmsy::toMs932;

namespace {

using Qmsy::API::HvTAPIClient;
using Qmsy::Entity::HvTGroup;
using Qmsy::Entity::HvTUser;
using QmsyTest::occurrences;
using QmsyTest::ScriptedHttpServer;

// Five groups over three levels, seven users (ids 1 to 7 in this order).
const char* const DIRECTORY = R"({
  "groups": [
    {"key": "hq", "id": "10", "name": "本社", "children": [
      {"key": "sales", "id": "20", "name": "営業部", "children": [
        {"key": "east", "id": "30", "name": "東日本"}]},
      {"key": "dev", "id": "40", "name": "開発部"}]},
    {"key": "branch", "id": "50", "name": "支社"}],
  "users": [
    {"login": "admin", "password": "pw", "name": "管理 花子", "admin": true, "groups": ["hq"]},
    {"login": "taro", "password": "pw", "name": "山田 太郎", "groups": ["sales"]},
    {"login": "hanako", "password": "pw", "name": "山田 花子", "groups": ["sales"]},
    {"login": "jiro", "password": "pw", "name": "佐藤 次郎", "groups": ["east"]},
    {"login": "saburo", "password": "pw", "name": "鈴木 三郎", "groups": ["dev"]},
    {"login": "shiro", "password": "pw", "name": "高橋 四郎"},
    {"login": "goro", "password": "pw", "name": "田中 五郎", "groups": ["branch"]}]
})";

// Login and password of the admin account in DIRECTORY; the id is left empty, as the test of the
// first own information asserts.
HvTUser admin() {
    HvTUser user;
    user.setLoginId("admin");
    user.setPassword("pw");
    return user;
}

// "id(child,child)" of each group, comma separated.
std::string tree(const std::vector<HvTGroup>& groups) {
    std::string text;
    for (const HvTGroup& group : groups) {
        // The comma goes only between siblings, so the two top groups of DIRECTORY give
        // "10(...),50" with no leading comma.
        if (!text.empty()) {
            text += ",";
        }
        text += group.getId();
        // A leaf prints as its bare id; a parent is followed by its subtree in parentheses, built
        // by recursion, so DIRECTORY reads "10(20(30),40),50".
        if (!group.getSubGroups().empty()) {
            text += "(" + tree(group.getSubGroups()) + ")";
        }
    }
    return text;
}

// Joins user ids in list order; an empty list gives the empty string, which the zero-count slice
// case compares against.
std::string ids(const std::vector<HvTUser>& users) {
    std::string text;
    for (const HvTUser& user : users) {
        text += (text.empty() ? "" : ",") + user.getId();
    }
    return text;
}

// Runs each test against the seeded server of StandinClientTest and adds a reader for its request
// log.
class HvTAPIClientDirectoryTest : public QmsyTest::StandinClientTest {
  protected:
    // The requests of command `cmd` in the request log, as "field=value" of `fields` (form
    // fields, or "http" for the answer's status).
    std::vector<std::string> requests(const std::string& cmd,
                                      const std::vector<std::string>& fields) const {
        std::vector<std::string> result;
        for (const auto& entry : requestLog()) {
            // Requests of other commands, such as the login, are skipped, so the result holds only
            // the command under test.
            if (entry.at("cmd").to_str() != cmd) {
                continue;
            }
            const picojson::object& values = entry.at("fields").get<picojson::object>();
            std::string text;
            for (const std::string& field : fields) {
                const picojson::value& value =
                    field == "http" ? entry.at("http") : values.at(field);
                // Fields are joined by spaces in the order asked for; with no fields each request
                // still gives one empty string, so size() counts the requests.
                text += (text.empty() ? "" : " ") + field + "=" + value.to_str();
            }
            result.push_back(text);
        }
        return result;
    }
};

// With a page size of 2 no level of DIRECTORY needs a second page, so the walk sends one request
// for the top level and one for each of the five groups, depth first: 10, its child 20, 20's child
// 30, then 40, then 50.
TEST_P(HvTAPIClientDirectoryTest, GroupTreeNestsWithOneRequestPerGroupAndOneMore) {
    useStandin(DIRECTORY, "API_LOOP_NUM=2");
    HvTAPIClient client;
    HvTUser user = admin();
    const std::vector<HvTGroup> groups = client.getGroups(user);
    EXPECT_EQ("10(20(30),40),50", tree(groups));
    ASSERT_EQ(2u, groups.size());
    EXPECT_EQ("本社", groups[0].getName());
    // "1" matches the single user DIRECTORY places in hq.
    EXPECT_EQ("1", groups[0].getAssignCount());
    EXPECT_EQ("東日本", groups[0].getSubGroups()[0].getSubGroups()[0].getName());
    EXPECT_EQ((std::vector<std::string>{"pgid= num=2 row=0", "pgid=10 num=2 row=0",
                                        "pgid=20 num=2 row=0", "pgid=30 num=2 row=0",
                                        "pgid=40 num=2 row=0", "pgid=50 num=2 row=0"}),
              requests("setcmdgroups", {"pgid", "num", "row"}));

    const std::string text = logText();
    EXPECT_NE(std::string::npos, text.find("[D][test] - USERSID[-1] " +
                                           toMs932("▼組織情報取得API問い合わせ開始(階層:1)\n")));
    EXPECT_NE(
        std::string::npos,
        text.find("USERSID[-1] " + toMs932("組織情報取得API問い合わせ(階層:2) (num=2,row=0)\n")));
    EXPECT_NE(std::string::npos,
              text.find("USERSID[-1] " + toMs932("組織情報取得API問い合わせ(階層:1) 件数：2\n")));
    // Every group below level 200 has its sub-groups asked for, depth first.
    const size_t perLevel[] = {1, 2, 2, 1, 0};
    // Level n counts the listings at depth n: the top listing is level 1, the children of 10 and
    // 50 are asked at level 2, those of 20 and 40 at level 3, and those of 30 at level 4; no
    // listing happens at level 5, and the sum is the six requests above.
    for (int level = 1; level <= 5; ++level) {
        EXPECT_EQ(perLevel[level - 1],
                  occurrences(text, toMs932("▼組織情報取得API問い合わせ開始(階層:" +
                                            std::to_string(level) + ")")))
            << level;
    }
    // Success and end lines are written per request, not per walk: six of each.
    EXPECT_EQ(6u, occurrences(text, toMs932("組織情報取得API問い合わせが成功")));
    EXPECT_EQ(6u, occurrences(text, toMs932("▲組織情報取得API問い合わせ終了")));
    EXPECT_TRUE(takePauses().empty()) << "listings pass no wait";
}

// With 7 users and a page size of 2, the total of 7 in the first answer fixes the pages at rows 0,
// 2, 4 and 6; each page asks for 2 even though the last holds one user.
TEST_P(HvTAPIClientDirectoryTest, AllUsersArePagedThroughFromTheFirstTotal) {
    useStandin(DIRECTORY, "API_LOOP_NUM=2");
    HvTAPIClient client;
    HvTUser user = admin();
    const std::vector<HvTUser> users = client.getAllUsers(user);
    EXPECT_EQ("1,2,3,4,5,6,7", ids(users));
    EXPECT_EQ("田中 五郎", users.back().getName());
    EXPECT_EQ(-1, users.back().getSyncUsersId());
    EXPECT_EQ((std::vector<std::string>{"gid=all num=2 row=0 fldsort=SEQNO order=1",
                                        "gid=all num=2 row=2 fldsort=SEQNO order=1",
                                        "gid=all num=2 row=4 fldsort=SEQNO order=1",
                                        "gid=all num=2 row=6 fldsort=SEQNO order=1"}),
              requests("setcmdusers", {"gid", "num", "row", "fldsort", "order"}));
    const std::string text = logText();
    EXPECT_NE(
        std::string::npos,
        text.find("USERSID[-1] " + toMs932("ユーザ一覧情報取得API問い合わせ (num=2,row=6)\n")));
    EXPECT_NE(std::string::npos,
              text.find("USERSID[-1] " + toMs932("ユーザ一覧情報取得API問い合わせ 件数：7\n")));
    EXPECT_EQ(3u, occurrences(text, "[D][test] - USERSID[-1] APIStatus : ok\n"));
    // Unlike the group walk, the whole user listing writes a single success line and a single end
    // line.
    EXPECT_EQ(1u, occurrences(text, toMs932("ユーザ一覧情報取得API問い合わせが成功")));
    EXPECT_EQ(1u, occurrences(text, toMs932("▲ユーザ一覧情報取得API問い合わせ終了")));
}

TEST_P(HvTAPIClientDirectoryTest, UsersOfAGroupAreAskedForInSlices) {
    // Ids equal row + 1, and the page size is 2. (1,5) asks for 2 at row 1, 2 at row 3 and the 1
    // left at row 5. (0,100) stops at the total of 7 after row 6. (3,0) still sends one request,
    // with num=0, and gets nothing. (6,1) asks for just one. Group 20 holds two users, both on the
    // first page. Group "0" yields user 6, the one user in no group.
    const struct {
        const char* group;
        int32_t offset;
        int32_t count;
        const char* ids;
        std::vector<std::string> pages;  // "num row"
    } cases[] = {
        {"all", 1, 5, "2,3,4,5,6", {"num=2 row=1", "num=2 row=3", "num=1 row=5"}},
        {"all",
         0,
         100,
         "1,2,3,4,5,6,7",
         {"num=2 row=0", "num=2 row=2", "num=2 row=4", "num=2 row=6"}},
        {"all", 3, 0, "", {"num=0 row=3"}},
        {"all", 6, 1, "7", {"num=1 row=6"}},
        {"20", 0, 5, "2,3", {"num=2 row=0"}},
        {"0", 0, 5, "6", {"num=2 row=0"}},
    };
    useStandin(DIRECTORY, "API_LOOP_NUM=2");
    HvTAPIClient client;
    HvTUser user = admin();
    // Logged in once before the loop, so all cases share one session.
    client.authenticate(user);
    for (const auto& c : cases) {
        // Cleared per case so that each comparison sees only that call's pages.
        clearRequestLog();
        EXPECT_EQ(c.ids, ids(client.getUsers(user, c.group, c.offset, c.count)))
            << c.group << " " << c.offset << " " << c.count;
        EXPECT_EQ(c.pages, requests("setcmdusers", {"num", "row"}))
            << c.group << " " << c.offset << " " << c.count;
    }
}

// Without API_LOOP_NUM, each count is one request for a single row at row 0, and the total the
// server reports is the result: 7 for all, 2 for group 20, 1 for "0".
TEST_P(HvTAPIClientDirectoryTest, UserCountReadsTheTotal) {
    useStandin(DIRECTORY);
    HvTAPIClient client;
    HvTUser user = admin();
    EXPECT_EQ(7, client.getUsersCount(user, "all"));
    EXPECT_EQ(2, client.getUsersCount(user, "20"));
    EXPECT_EQ(1, client.getUsersCount(user, "0"));
    EXPECT_EQ((std::vector<std::string>{"gid=all num=1 row=0", "gid=20 num=1 row=0",
                                        "gid=0 num=1 row=0"}),
              requests("setcmdusers", {"gid", "num", "row"}));
    EXPECT_NE(
        std::string::npos,
        logText().find("USERSID[-1] " +
                       toMs932("ユーザ一覧情報取得API問い合わせ（件数取得）が成功 件数：7\n")));

    // The next count request is answered ng, and the call returns 0 instead of throwing.
    addFault({"ng", "--cmd", "setcmdusers", "--count", "1", "--errormessage", "x"});
    EXPECT_EQ(0, client.getUsersCount(user, "all"));
    const std::string text = logText();
    EXPECT_NE(std::string::npos,
              text.find("[E][test] - USERSID[-1] " +
                        toMs932("ユーザ一覧情報取得API問い合わせ（件数取得）が失敗\\n\n")))
        << "an ng reply to a listing carries no error text";
    // Four end lines, one per call: the count writes its end line even after the failure.
    EXPECT_EQ(4u, occurrences(text, toMs932("▲ユーザ一覧情報取得API問い合わせ（件数取得）終了")));
}

// API_WAIT=30 makes each call pause 30, which takePauses records.
TEST_P(HvTAPIClientDirectoryTest, UserInformationGivesNameAndLevel) {
    useStandin(DIRECTORY, "API_WAIT=30");
    HvTAPIClient client;
    HvTUser user = admin();
    const HvTUser administrator = client.getUserInfo(user, 1);
    // Level is "1" for the user marked admin in DIRECTORY and "0" for user 2.
    EXPECT_EQ("1", administrator.getLevel());
    EXPECT_EQ("管理 花子", administrator.getName());
    // getUserInfo fills the name and level but leaves the id empty and the sync id at -1.
    EXPECT_EQ("", administrator.getId());
    EXPECT_EQ(-1, administrator.getSyncUsersId());
    EXPECT_EQ("0", client.getUserInfo(user, 2).getLevel());
    EXPECT_EQ((std::vector<int32_t>{30, 30, 30}), takePauses()) << "the login and both calls";
    EXPECT_EQ((std::vector<std::string>{"id=1", "id=2"}),
              requests("constructmsetcmduserinfo", {"id"}));

    try {
        // Id 99 is not in DIRECTORY, so the server answers with error code -20. The client throws
        // with code() 0, and the message is the failure head, a line break, then the server's
        // reason.
        client.getUserInfo(user, 99);
        FAIL() << "no exception";
    } catch (const Qmsy::Exception& e) {
        const std::string head = "USERSID[-1] " + toMs932("ユーザ情報取得API問い合わせが失敗");
        const std::string reason = toMs932("エラーコード -20：指定されたユーザーは存在しません。");
        EXPECT_EQ(head + "\n" + reason, e.message());
        EXPECT_EQ(0, e.code());
        // The log writes the line break of the message escaped.
        EXPECT_NE(std::string::npos, logText().find("[E][test] - " + head + "\\n" + reason + "\n"));
    }
    EXPECT_EQ(2u, occurrences(logText(), toMs932("▲ユーザ情報取得API問い合わせ終了\n")))
        << "no end line after a failure";

    // Logged in already (the session of the calls above), so the id set here is sent.
    HvTUser own = user;
    own.setId("4");
    // loadUserInfo returns false on success and fills the record in place.
    EXPECT_FALSE(client.loadUserInfo(own));
    EXPECT_EQ("佐藤 次郎", own.getName());
    EXPECT_EQ("0", own.getLevel());
    own.setId("99");
    // An unknown id is reported by returning true rather than by an exception, unlike getUserInfo.
    EXPECT_TRUE(client.loadUserInfo(own));
    const std::regex end("USERSID\\[-1\\] " + toMs932("▲ユーザ情報取得API問い合わせ終了") +
                         " \\([0-9]+ msec\\)\n");
    const std::string text = logText();
    // Both loadUserInfo calls, the failed one included, end with a timed end line, whereas the
    // failed getUserInfo wrote none.
    EXPECT_EQ(2, std::distance(std::sregex_iterator(text.begin(), text.end(), end),
                               std::sregex_iterator()));
}

// A fresh client whose first call is the user's own information logs in first; the request
// then names the user the login gave (an empty id is refused by the groupware).
TEST_P(HvTAPIClientDirectoryTest, TheFirstOwnInformationNamesTheLoggedInUser) {
    useStandin(DIRECTORY, "API_WAIT=30");
    HvTAPIClient client;
    HvTUser user = admin();
    user.setLoginId("jiro");
    ASSERT_TRUE(user.getId().empty());
    // The call returns false and fills in both the name and the id "4" of the user it logged in
    // as.
    EXPECT_FALSE(client.loadUserInfo(user));
    EXPECT_EQ("佐藤 次郎", user.getName());
    EXPECT_EQ("4", user.getId());
}

// A page that is not answered "ok" fails the whole listing, whichever page it is.
TEST_P(HvTAPIClientDirectoryTest, AFailedPageFailsTheListing) {
    useStandin(DIRECTORY, "API_LOOP_NUM=2");
    HvTAPIClient client;
    HvTUser user = admin();
    client.authenticate(user);

    // Lets the first users request through and answers the next two with an expired session; the
    // page at row 2 is sent twice, both times answered 403, and then the listing fails.
    addFault({"expire", "--cmd", "setcmdusers", "--skip", "1", "--count", "2"});
    const std::string usersLine =
        "USERSID[-1] " + toMs932("ユーザ一覧情報取得API問い合わせが失敗\n");
    try {
        client.getAllUsers(user);
        FAIL() << "no exception";
    } catch (const Qmsy::Exception& e) {
        EXPECT_EQ(usersLine, e.message()) << "no status was read for the page";
    }
    EXPECT_EQ((std::vector<std::string>{"row=0 http=200", "row=2 http=403", "row=2 http=403"}),
              requests("setcmdusers", {"row", "http"}));

    // The second users page gets a non-ok status; a slice of 5 at page size 2 needs three pages,
    // so the fault falls within it.
    addFault({"status", "--cmd", "setcmdusers", "--skip", "1", "--count", "1"});
    EXPECT_THROW(client.getUsers(user, "all", 0, 5), Qmsy::Exception);

    // The third groups request is pgid=20, a level-3 listing (top, then 10, then 20), so the
    // message names level 3 and ends with the server's text "ng".
    addFault({"ng", "--cmd", "setcmdgroups", "--skip", "2", "--count", "1"});
    try {
        client.getGroups(user);
        FAIL() << "no exception";
    } catch (const Qmsy::Exception& e) {
        const std::string line =
            "USERSID[-1] " + toMs932("組織情報取得API問い合わせが失敗(階層:3)\nng");
        EXPECT_EQ(line, e.message());
        // The failure is logged once, at the level where it happened, and not again at each
        // enclosing level.
        EXPECT_EQ(1u, occurrences(logText(), toMs932("組織情報取得API問い合わせが失敗")));
    }
}

// A page size of 0 is not valid: the client warns and uses 200.
TEST_P(HvTAPIClientDirectoryTest, PageSizesAndLevelsAtTheirLimits) {
    useStandin(DIRECTORY, "API_LOOP_NUM=0");
    HvTAPIClient client;
    HvTUser user = admin();
    client.authenticate(user);
    clearRequestLog();
    const std::string before = logText();
    // Level 201 lies past the limit: no request, no log line and an empty result.
    EXPECT_TRUE(client.getSubGroups(user, "10", 201).empty());
    EXPECT_TRUE(requestLog().empty());
    EXPECT_EQ(before, logText()) << "nothing logged beyond level 200";

    EXPECT_EQ(7u, client.getAllUsers(user).size());
    EXPECT_EQ((std::vector<std::string>{"num=200 row=0"}), requests("setcmdusers", {"num", "row"}));
    EXPECT_NE(
        std::string::npos,
        logText().find("[W][test] - USERSID[-1] API_LOOP_NUM : 0 is no page size; 200 is used"));

    // At level 200 the children of 10 are listed, but 20's child 30 is not asked for, so the tree
    // shows no parentheses.
    EXPECT_EQ("20,40", tree(client.getSubGroups(user, "10", 200)))
        << "the groups of level 200 come without their sub-groups";
}

// A groupware that lists every group under every parent: each group's subtree is read once
// in the walk, so that the walk costs one request per group and one more, not one per path.
TEST_P(HvTAPIClientDirectoryTest, EachGroupIsReadOncePerWalk) {
    useStandin(DIRECTORY);
    // every_group makes each parent's listing hold all five groups; each group is kept only at its
    // first place, which gives a flat tree.
    addFault({"every_group"});
    HvTAPIClient client;
    HvTUser user = admin();
    EXPECT_EQ("10,20,30,40,50", tree(client.getGroups(user)));
    EXPECT_EQ(
        (std::vector<std::string>{"pgid=", "pgid=10", "pgid=20", "pgid=30", "pgid=40", "pgid=50"}),
        requests("setcmdgroups", {"pgid"}));
    // Each walk reads the tree afresh.
    clearRequestLog();
    // From 10 at level 2: its listing gives the other four (10 itself is left out), and each of
    // them is asked once more, which makes 5 requests.
    EXPECT_EQ("20,30,40,50", tree(client.getSubGroups(user, "10", 2)));
    EXPECT_EQ(5u, requests("setcmdgroups", {}).size());
    // One line a walk, whatever the number of groups left out: all 5 under each of the 5
    // groups; then 10 itself under 10, and all 5 under each of the 4 below it.
    const std::string text = logText();
    EXPECT_EQ(2u, occurrences(text, "[W][test] - USERSID[-1] group tree"));
    for (const char* count : {"25", "21"}) {
        EXPECT_EQ(1u, occurrences(text, std::string("[W][test] - USERSID[-1] group tree: ") +
                                            count + " groups listed again"))
            << count;
    }
}

// A tree of more groups than one walk takes fails the walk once the groups of a listing pass
// the bound, before any of their subtrees is asked for.
TEST_P(HvTAPIClientDirectoryTest, WalkOverTheGroupBoundFails) {
    std::string groups;
    // 10001 top-level groups, one more than the bound of 10000 named in the message.
    for (int i = 1; i <= 10001; ++i) {
        groups += std::string(groups.empty() ? "" : ",") + R"({"key": "g)" + std::to_string(i) +
                  R"(", "name": "g"})";
    }
    // Page size 4000: rows 0, 4000 and 8000 bring 4000, 4000 and 2001 groups; after the third page
    // the count passes 10000, and the walk fails at level 1.
    useStandin(R"({"groups": [)" + groups +
                   R"(], "users": [{"login": "admin", "password": "pw", "admin": true}]})",
               "API_LOOP_NUM=4000");
    HvTAPIClient client;
    HvTUser user = admin();
    const std::string line = "USERSID[-1] " + toMs932("組織情報取得API問い合わせが失敗(階層:1)\n") +
                             "the group tree holds more than 10000 groups: not read";
    try {
        client.getGroups(user);
        ADD_FAILURE() << "no exception";
    } catch (const Qmsy::Exception& e) {
        EXPECT_EQ(line, e.message());
    }
    EXPECT_EQ((std::vector<std::string>{"pgid= row=0", "pgid= row=4000", "pgid= row=8000"}),
              requests("setcmdgroups", {"pgid", "row"}));
    EXPECT_NE(std::string::npos,
              logText().find("[E][test] - USERSID[-1] " +
                             toMs932("組織情報取得API問い合わせが失敗(階層:1)\\n") +
                             "the group tree holds more than 10000 groups: not read\n"));
}

TEST_P(HvTAPIClientDirectoryTest, EmptyGroupTreeCostsOneRequest) {
    useStandin(QmsyTest::standardSeed());
    HvTAPIClient client;
    HvTUser user = admin();
    // standardSeed has no groups here: the top listing comes back empty and nothing further is
    // asked.
    EXPECT_TRUE(client.getGroups(user).empty());
    EXPECT_EQ(1u, requests("setcmdgroups", {}).size());
}

// Runs each parameterised test for false and true, with names from transportName.
INSTANTIATE_TEST_SUITE_P(Transports, HvTAPIClientDirectoryTest, ::testing::Bool(),
                         QmsyTest::StandinClientTest::transportName);

// Tests against ScriptedHttpServer, which answers with the given replies in order.
class HvTAPIClientDirectoryScriptedTest : public QmsyTest::TamberTest {};

TEST_F(HvTAPIClientDirectoryScriptedTest, ANetworkFailureOnALaterPageFailsTheListing) {
    // The first page reports a total of 5 with two items; the server then closes and stops, so the
    // page at row 2 meets a refused connection.
    ScriptedHttpServer server(
        {ScriptedHttpServer::reply(
             200, R"({"status":"ok","allcnt":"5","list":{"item":[{"id":"1"},{"id":"2"}]}})"),
         ScriptedHttpServer::closeAndStop()});
    writeIni("HOST_URI=http://127.0.0.1:" + std::to_string(server.port()) + "\nAPI_LOOP_NUM=2");
    HvTAPIClient client;
    HvTUser user;
    // Session id and token are set directly; the script holds replies only for the listing.
    user.setRssId("sid");
    user.setSToken("tok");
    try {
        client.getAllUsers(user);
        FAIL() << "no exception";
    } catch (const Qmsy::Exception& e) {
        EXPECT_EQ("USERSID[-1] " + toMs932("ユーザ一覧情報取得API問い合わせが失敗\n(") +
                      std::to_string(ECONNREFUSED) + ")",
                  e.message());
    }
    // The server is gone: the count logs the refusal and returns 0 rather than throwing.
    EXPECT_EQ(0, client.getUsersCount(user, "all")) << "the count logs and gives 0";
    EXPECT_NE(std::string::npos,
              logText().find("USERSID[-1] " +
                             toMs932("ユーザ一覧情報取得API問い合わせ（件数取得）が失敗\\n(")));
}

TEST_F(HvTAPIClientDirectoryScriptedTest, GroupListedAmongItsOwnDescendantsIsLeftOut) {
    // 1 holds 2, which holds 1 again (and 3): the walk does not go round.
    const auto groups = [](const std::string& items) {
        // Wraps the given item objects in an ok listing answer.
        return ScriptedHttpServer::reply(
            200, R"({"status":"ok","allcnt":"1","list":{"item":[)" + items + "]}}");
    };
    // Replies in order: the top listing gives 1, 1's listing gives 2, 2's listing gives 1, 3 and
    // 2, and 3's listing gives none.
    ScriptedHttpServer server({groups(R"({"id":"1"})"), groups(R"({"id":"2"})"),
                               groups(R"({"id":"1"},{"id":"3"},{"id":"2"})"), groups("")});
    writeIni("HOST_URI=http://127.0.0.1:" + std::to_string(server.port()));
    HvTAPIClient client;
    HvTUser user;
    user.setRssId("sid");
    user.setSToken("tok");
    // 1 and 2 under 2 are dropped and 3 is kept; no request goes out for the dropped ones, so
    // there are four bodies in all.
    EXPECT_EQ("1(2(3))", tree(client.getGroups(user)));
    EXPECT_EQ(4u, server.bodies().size());
    // One warning line counts both dropped groups.
    EXPECT_EQ(1u, occurrences(logText(),
                              "[W][test] - USERSID[-1] group tree: 2 groups listed "
                              "again (elsewhere in the tree, or among their own "
                              "descendants) were left out there\n"));
}

}  // namespace
