#include "console/pages/AdminUserList.h"

#include <gtest/gtest.h>
#include <picojson.h>

#include <filesystem>

#include "console/CgiAPIClient.h"
#include "console/FormToken.h"
#include "runtime/Ms932.h"
#include "store/ServiceManager.h"
#include "store/SessionService.h"
#include "store/UserService.h"
#include "store/Users.h"
#include "tests/console/CgiProcess.h"
#include "tests/console/PageFixture.h"

using Qmsy::fromMs932;

namespace {

using QmsyTest::HTML;
using QmsyTest::JSON;
using QmsyTest::PageAnswer;
using QmsyTest::PageCase;
using QmsyTest::PageRequest;
using QmsyTest::sjis;

// A tree of three levels, an empty group and users whose names hold what JSON and HTML must
// escape. The administrator is groupware user 1, as the fixture's account.
constexpr char USER_LIST_SEED[] = R"({
  "groups": [
    {"key": "hq", "name": "本社", "children": [
      {"key": "sales", "name": "営業\"部", "children": [{"key": "east", "name": "東</script>"}]}
    ]},
    {"key": "empty", "name": "空"},
    {"key": "odd", "name": "名前"}
  ],
  "users": [
    {"login": "admin", "password": "admin-pass", "name": "管理 花子", "admin": true,
     "groups": ["hq"], "id": "1"},
    {"login": "quote", "password": "pw", "name": "引用\"符", "groups": ["odd"], "id": "1001"},
    {"login": "slash", "password": "pw", "name": "back\\slash", "groups": ["odd"]},
    {"login": "hyo", "password": "pw", "name": "表計算 ソフト", "groups": ["odd"]},
    {"login": "script", "password": "pw", "name": "</script><b>x</b>", "groups": ["odd"]},
    {"login": "lone", "password": "pw", "name": "一人 太郎"}
  ]
})";

// Groups of exactly one page (50 users) and of one more.
constexpr char BULK_SEED[] = R"({
  "groups": [{"key": "fifty", "name": "五十"}, {"key": "big", "name": "大"}],
  "bulkUsers": [
    {"count": 50, "prefix": "f", "password": "pw", "groups": ["fifty"]},
    {"count": 51, "prefix": "b", "password": "pw", "groups": ["big"]}
  ]
})";

// The text for a user whose lock directory exists while their status is being switched off.
const std::string BUSY = sjis(
    "他のユーザーが設定変更中であるため利用状態を無効にすることができません。"
    "時間を置いて再操作を行ってください。");

// The page against the groupware stand-in started locally by the real client, with the
// administrator logged in through the login page.
class AdminUserListTest : public QmsyTest::PageTest {
  protected:
    void SetUp() override {
        PageTest::SetUp();
        // With an empty factory, the clients made here and by the page are the real client the
        // class comment names.
        Qmsy::CGI::setCgiAPIClientFactoryForTesting({});
        writeSettings("ACCESS_METHOD=local\n");
        const std::string seed = root_.write("seed.json", USER_LIST_SEED);
        const std::string ids = QmsyTest::runTool({QMSY_PYTHON, QMSY_STANDIN_DIR "/seed.py", "init",
                                                   "--root", root_.path(), "--seed", seed});
        // A parse failure stops the test and shows the tool's output.
        ASSERT_EQ("", picojson::parse(ids_, ids)) << ids;
        // The administrator's stored account gets a session of the groupware, as a login
        // leaves it (without registering every user).
        const auto client = Qmsy::CGI::createCgiAPIClient();
        client->setAccount("admin", "admin-pass");
        const Qmsy::Entity::HvTUser& admin = client->authenticate();
        auto& users = Qmsy::Service::ServiceManager::getInstance().getUserService();
        // Copies the session's rss id and stoken onto the administrator's stored account, so the
        // page's calls are made as that administrator.
        const auto account = users.findHalvernsUser(adminUsersId_);
        account->setRssId(admin.getRssId());
        account->setStoken(admin.getSToken());
        users.saveHalvernsUser(*account);
    }

    // Adds `seed` to the stand-in's directory; returns the ids it gave.
    picojson::value load(const std::string& seed) {
        // Adds the seed to the directory that init built; the ids come back as JSON.
        const std::string file = root_.write("more.json", seed);
        const std::string ids = QmsyTest::runTool({QMSY_PYTHON, QMSY_STANDIN_DIR "/seed.py", "load",
                                                   "--dir", root_.file("data/standin"), file});
        picojson::value parsed;
        // Checked with EXPECT, so a failed parse still returns the value, which is then empty.
        EXPECT_EQ("", picojson::parse(parsed, ids)) << ids;
        return parsed;
    }

    std::string group(const std::string& key) const { return ids_.get("groups").get(key).to_str(); }
    int32_t user(const std::string& login) const {
        // The seed's ids are strings, so the number is read with stoi.
        return std::stoi(ids_.get("users").get(login).to_str());
    }
    std::shared_ptr<Qmsy::DB::Users> row(const std::string& login) const {
        return usersRow(user(login));
    }
    PageRequest get(const std::string& query) const {
        PageRequest request;
        request.query = "page=aul&" + query;
        return request;
    }
    PageRequest post(const std::string& body, bool withToken = true) {
        PageRequest request;
        request.method = "POST";
        // withToken false leaves out the form token, to test that such a post is refused.
        request.body = "page=aul&" + body + (withToken ? "&" + formFields(true) : "");
        return request;
    }
    // The JSON answer read back from MS932.
    picojson::value json(const PageRequest& request) {
        const PageAnswer answer = run(request);
        EXPECT_EQ(JSON, answer.contentType) << answer.body;
        picojson::value value;
        // The body is decoded from MS932 first, so names compare as UTF-8 strings.
        const std::string error = picojson::parse(value, fromMs932(answer.body));
        EXPECT_EQ("", error) << answer.body;
        return value;
    }

    picojson::value ids_;
};

TEST_F(AdminUserListTest, PageNumbersGroupsAndAnswerTypes) {
    // The default shows page 1 of all six users; type=JSON in capitals is not taken as JSON, and
    // gid 0 lists the user without a group but not the administrator.
    expectAnswers({
        {"defaults: page 1 of every user",
         get(""),
         HTML,
         {"id=\"page-no\" value=\"1\"", "id=\"gid\" value=\"all\"", sjis("管理 花子"),
          sjis("一人 太郎"), "id=\"user-count\">6<", " | 1 | "},
         {sjis(" - 同期処理実行中"), "pager_link"}},
        {"JSON in capitals answers HTML",
         get("type=JSON&gid=0"),
         HTML,
         {sjis("一人 太郎")},
         {sjis("管理 花子")}},
    });
    // The pager of the one page of the group tells the page read: plain 1 for page 1, a
    // link to it past the end.
    const std::string odd = group("odd");
    // Page 1 of a one-page group is plain text, not a link.
    const std::string first = " | 1 | ";
    const std::string past = " | <a href=\"javascript:void(0)\" onclick=\"showUsers('" + odd +
                             "','1')\" class=\"pager_link\">1</a> | ";
    // "0", "-3", "abc", an empty value and 99999999999 (beyond int) all read as page 1; "%2B2"
    // ("+2"), 2 and 2147483647 are past the one page and get a link back to 1.
    const std::pair<std::string, std::string> pages[] = {
        {"0", first},           {"-3", first},  {"abc", first},       {"", first},
        {"99999999999", first}, {"%2B2", past}, {"2147483647", past}, {"2", past},
    };
    for (const auto& [pageNo, pager] : pages) {
        const picojson::value answer =
            json(get("type=json&gid=" + odd + (pageNo.empty() ? "" : "&page_no=" + pageNo)));
        EXPECT_EQ(pager, answer.get("pager").to_str()) << pageNo;
        // The odd group has four users, all on page 1; past the end no user is read.
        EXPECT_EQ(pager == first ? 4u : 0u, answer.get("users").get<picojson::array>().size())
            << pageNo;
    }
    // The unreadable page numbers are logged, and so is the page size setting under that key.
    EXPECT_NE(std::string::npos, logText().find("page_no param is invalid. : "));
    EXPECT_NE(std::string::npos, logText().find("bad param(KEY_ADMIN_USER_LIST_PAGE_SHOW_NUM): "));
}

TEST_F(AdminUserListTest, PageCountsAtTheEdgesOfAPage) {
    // The extra groups come from the ids load returns, not from ids_.
    const picojson::value ids = load(BULK_SEED);
    const std::string big = ids.get("groups").get("big").to_str();
    const std::string fifty = ids.get("groups").get("fifty").to_str();
    const auto link = [](const std::string& gid, int page) {
        return "<a href=\"javascript:void(0)\" onclick=\"showUsers('" + gid + "','" +
               std::to_string(page) + "')\" class=\"pager_link\">" + std::to_string(page) + "</a>";
    };
    struct Count {
        std::string group;
        std::string pageNo;
        std::string userCount;
        std::size_t users;
        std::string pager;
    };
    // Past the last page nothing is read, so the counts cost no registration.
    const Count counts[] = {
        {group("empty"), "1", "0", 0, " | 1 | "},
        {fifty, "2", "50", 0, " | " + link(fifty, 1) + " | "},
        {big, "2", "51", 1, " | " + link(big, 1) + " | 2 | "},
    };
    for (const Count& c : counts) {
        const picojson::value answer =
            json(get("type=json&gid=" + c.group + "&page_no=" + c.pageNo));
        EXPECT_EQ(c.userCount, answer.get("userCount").to_str()) << c.group;
        ASSERT_TRUE(answer.get("users").is<picojson::array>()) << c.group;
        EXPECT_EQ(c.users, answer.get("users").get<picojson::array>().size()) << c.group;
        EXPECT_EQ(c.pager, answer.get("pager").to_str()) << c.group;
        // A normal answer carries no message field.
        EXPECT_FALSE(answer.contains("message"));
    }
    // The 51st user of the group is the one on page 2.
    const picojson::value second = json(get("type=json&page_no=2&gid=" + big));
    // The 51st user is the one on page 2.
    EXPECT_EQ(ids.get("users").get("b51").to_str(),
              second.get("users").get(0).get("hvUserId").to_str());
}

TEST_F(AdminUserListTest, NamesStayValidJsonAndRenderAsText) {
    // The odd group's unregistered users: "no" is the stored row's id for that groupware user
    // number, the user id is empty and the status is off.
    const picojson::value answer = json(get("type=json&gid=" + group("odd")));
    std::map<std::string, std::string> names;
    for (const picojson::value& entry : answer.get("users").get<picojson::array>()) {
        names[entry.get("hvUserId").to_str()] = entry.get("userName").to_str();
        EXPECT_EQ(std::to_string(usersRow(std::stoi(entry.get("hvUserId").to_str()))->getId()),
                  entry.get("no").to_str());
        EXPECT_EQ("", entry.get("userId").to_str());
        EXPECT_EQ("無効", entry.get("status").to_str());
        EXPECT_EQ("", entry.get("activeChecked").to_str());
        EXPECT_EQ("checked", entry.get("deactiveChecked").to_str());
    }
    EXPECT_EQ("引用\"符", names[std::to_string(user("quote"))]);
    EXPECT_EQ("back\\slash", names[std::to_string(user("slash"))]);
    // 表 is in the set because its second MS932 byte is a backslash, which the JSON must not read
    // as an escape.
    EXPECT_EQ("表計算 ソフト", names[std::to_string(user("hyo"))]);
    EXPECT_EQ("</script><b>x</b>", names[std::to_string(user("script"))]);

    const PageAnswer raw = run(get("type=json&gid=" + group("odd")));
    EXPECT_TRUE(raw.holds("\\u003c/script\\u003e")) << raw.body;
    EXPECT_FALSE(raw.holds("</script>")) << raw.body;

    const PageAnswer page = run(get("gid=" + group("odd")));
    // In HTML the same name is shown as text with its tags escaped.
    EXPECT_TRUE(page.holds("<td class=\"name\">&lt;/script&gt;&lt;b&gt;x&lt;/b&gt;</td>"))
        << page.body;
    EXPECT_TRUE(page.holds(sjis("<td class=\"name\">表計算 ソフト</td>")));
    EXPECT_TRUE(page.holds("<td class=\"name\">back\\slash</td>"));
}

TEST_F(AdminUserListTest, GroupTreeOfSeveralLevelsReachesThePickerAndTheSession) {
    const PageAnswer page = run(get(""));
    const std::string attribute = "data-groups=\"";
    const std::size_t at = page.body.find(attribute);
    ASSERT_NE(std::string::npos, at) << page.body;
    // The attribute value runs to the next double quote, so a raw quote in a group name would cut
    // it short.
    std::string text = page.body.substr(
        at + attribute.size(), page.body.find('"', at + attribute.size()) - at - attribute.size());
    EXPECT_EQ(std::string::npos, text.find('<'));
    // The attribute's character references, as the browser reads them.
    for (const auto& [reference, character] : std::vector<std::pair<std::string, std::string>>{
             {"&quot;", "\""}, {"&#39;", "'"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}}) {
        for (std::size_t found; (found = text.find(reference)) != std::string::npos;) {
            text.replace(found, reference.size(), character);
        }
    }
    picojson::value tree;
    ASSERT_EQ("", picojson::parse(tree, fromMs932(text))) << text;
    ASSERT_TRUE(tree.is<picojson::array>());
    const picojson::value& hq = tree.get(0);
    EXPECT_EQ(group("hq"), hq.get("id").to_str());
    EXPECT_EQ("本社", hq.get("name").to_str());
    const picojson::value& sales = hq.get("children").get(0);
    EXPECT_EQ("営業\"部", sales.get("name").to_str());
    EXPECT_EQ("東</script>", sales.get("children").get(0).get("name").to_str());
    // Three top-level groups: hq, empty and odd.
    EXPECT_EQ(3u, tree.get<picojson::array>().size());

    auto session = Qmsy::Service::ServiceManager::getInstance().getSessionService().findByUsersId(
        adminUsersId_);
    picojson::value stored;
    // The session keeps the same tree under the page's key, in MS932.
    ASSERT_EQ("", picojson::parse(stored, fromMs932(session->getContent(
                                              Qmsy::CGI::Page::AdminUserList::GROUP_INFO_KEY))));
    EXPECT_EQ(tree.serialize(), stored.serialize());
}

TEST_F(AdminUserListTest, SwitchesApplyToThePostedPageUnderEachLock) {
    const std::string odd = "gid=" + group("odd") + "&page_no=1";
    const int32_t quote = user("quote");
    const int32_t slash = user("slash");
    const int32_t lone = user("lone");
    auto& users = Qmsy::Service::ServiceManager::getInstance().getUserService();
    // Opens the page before the posts, as a browser would.
    run(get(odd));
    {
        auto enabled = row("slash");
        enabled->setStatus(20);
        users.saveUsers(*enabled);
    }
    // Used below to show that switching a user who is already on (20) writes nothing.
    const int32_t slashVersion = row("slash")->getVersionNo();

    // Without the form token nothing is written.
    PageAnswer refused = run(post(odd + "&status_" + std::to_string(quote) + "=active", false));
    EXPECT_TRUE(refused.holds(sjis("不正なリクエストです。ページを開き直してください。")));
    EXPECT_EQ(0, row("quote")->getStatus());

    // quote on, slash left on (20 survives, nothing written), lone is not on the page.
    const PageAnswer done = run(post(odd + "&status_" + std::to_string(quote) + "=active&status_" +
                                     std::to_string(slash) + "=active&status_" +
                                     std::to_string(lone) + "=active&status_99999999999=active"));
    EXPECT_EQ(HTML, done.contentType);
    EXPECT_TRUE(done.holds(sjis("更新が完了しました。"))) << done.body;
    EXPECT_EQ(10, row("quote")->getStatus());
    EXPECT_EQ(20, row("slash")->getStatus());
    EXPECT_EQ(slashVersion, row("slash")->getVersionNo());
    EXPECT_EQ(0, row("lone")->getStatus());
    EXPECT_NE(std::string::npos,
              logText().find("switch of a user number beyond the int range is skipped"));

    // The script's JSON answer shows the changed rows; one busy user refuses, the other
    // switch applies.
    const std::string lock = Qmsy::Service::UserService::getLockPath(row("slash")->getId());
    std::filesystem::create_directories(lock);
    const picojson::value answer =
        json(post("type=json&" + odd + "&status_" + std::to_string(quote) + "=deactive&status_" +
                  std::to_string(slash) + "=deactive"));
    EXPECT_EQ(0, row("quote")->getStatus());
    EXPECT_EQ(20, row("slash")->getStatus());
    EXPECT_EQ(fromMs932(BUSY), answer.get("message").to_str());
    // The JSON lists the page's rows after the post, with slash still shown as on and running.
    for (const picojson::value& entry : answer.get("users").get<picojson::array>()) {
        if (entry.get("hvUserId").to_str() == std::to_string(slash)) {
            EXPECT_EQ("有効（同期中） - 同期処理実行中", entry.get("status").to_str());
            EXPECT_EQ("checked", entry.get("activeChecked").to_str());
        }
        if (entry.get("hvUserId").to_str() == std::to_string(quote)) {
            EXPECT_EQ("無効", entry.get("status").to_str());
        }
    }
    // The HTML answer shows the error view leading back to the list.
    const PageAnswer busy = run(post(odd + "&status_" + std::to_string(slash) + "=deactive"));
    EXPECT_TRUE(busy.holds(BUSY)) << busy.body;
    EXPECT_TRUE(busy.holds("?page=aul")) << busy.body;
    // The lock was made as a directory, so it is removed here for the later tests.
    std::filesystem::remove(lock);
}

TEST_F(AdminUserListTest, OnlyAdministratorsOpenIt) {
    PageRequest request;
    request.query = "page=aul";
    request.administrator = false;
    // A session without administrator rights gets only the refusal text.
    EXPECT_TRUE(run(request).holds(sjis("管理者でなければ表示できません。")));
}

}  // namespace
