// The administrator's calendar settings page "acs" for the user named by "uid", run through
// the request flow in this process with the groupware faked and real SQLite files. What it
// shares with the user's own page is tested there; here what the "uid" changes.
#include "console/pages/AdminCalendarSetting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>

#include "console/oauth/OAuthExchange.h"
#include "store/Auth.h"
#include "store/User.h"
#include "store/UserService.h"
#include "store/Users.h"
#include "tests/console/OAuthTestSupport.h"
#include "tests/console/PageFixture.h"

namespace {

using Qmsy::DB::User;
using QmsyTest::DAV_URL;
using QmsyTest::HTML;
using QmsyTest::JSON;
using QmsyTest::PageAnswer;
using QmsyTest::PageCase;
using QmsyTest::PageRequest;
using QmsyTest::sjis;

// The stored calendar URL of the tests, DAV_URL, as a form sends it.
constexpr char DAV_URL_FORM[] = "https%3A%2F%2Fdav.example.test%2Fcal%2F";

class AdminCalendarSettingTest : public QmsyTest::PageTest {
  protected:
    void SetUp() override {
        PageTest::SetUp();
        writeSettings(QmsyTest::relaySettings() + "CALLBACK_SCHEME=http\n");
        groupware_.accounts.push_back({"user3", "secret", "3", "鈴木 一郎", false});
        thirdUsersId_ = addUsersRow(3, 10);
    }

    std::shared_ptr<Qmsy::DB::Users> users(int32_t usersId) {
        return userService().findUsersById(usersId);
    }
    bool hasTokens(int32_t usersId) { return userService().findAuth(usersId)->getId() != 0; }

    PageAnswer get(const std::string& query, bool administrator = true) {
        return run(PageRequest{"GET", query, "", administrator});
    }
    // A POST of the administrator's form with the session's form token.
    PageAnswer post(const std::string& fields) {
        return run(PageRequest{"POST", "", "page=acs&" + formFields(true) + "&" + fields});
    }

    // The callback the form's relay link carries.
    static std::string callbackOfForm(const PageAnswer& answer) {
        static const std::regex link("id=\"auth-link\" href=\"([^\"]*)\"");
        std::smatch match;
        return std::regex_search(answer.body, match, link) ? QmsyTest::callbackOf(match[1].str())
                                                           : std::string();
    }
    // Every file and directory under the data directory.
    std::set<std::string> dataFiles() const {
        std::set<std::string> files;
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator(root_.file("qmsy/data"))) {
            files.insert(entry.path().string());
        }
        return files;
    }

    int32_t thirdUsersId_ = 0;
};

TEST_F(AdminCalendarSettingTest, TheFormOfTheUserNamedByUid) {
    auto row = users(userUsersId_);
    row->setStatus(21);
    userService().saveUsers(*row);
    QmsyTest::seedCalendarAccount(userUsersId_);

    const PageAnswer answer = get("page=acs&uid=2");
    EXPECT_EQ(HTML, answer.contentType);
    for (const std::string& text :
         {std::string("data-hv-user-id=\"2\""), "id=\"user-name\">" + sjis("山田 太郎") + "</h2>",
          std::string("<input type=\"hidden\" name=\"page\" value=\"acs\">"),
          std::string("<input type=\"hidden\" name=\"uid\" value=\"2\">"),
          std::string("value=\"https://dav.example.test/cal/\""), sjis("同期中"),
          std::string("href=\"zezoda.did?page=auhl&amp;uid=2\"")}) {
        EXPECT_TRUE(answer.holds(text)) << "no [" << text << "] in\n" << answer.body;
    }
    EXPECT_FALSE(answer.holds("id=\"notice\"")) << "no password notice here";
    EXPECT_EQ(21, users(userUsersId_)->getStatus()) << "an administrator's visit leaves 21";
    EXPECT_FALSE(answer.holds("id=\"auth-link\"")) << "no authorisation for a CalDAV form";
    EXPECT_NE(std::string::npos, logText().find("hvUserId : 2"));

    QmsyTest::seedGoogleAccount(userUsersId_);
    static const std::regex callback(
        "http://console\\.test/cgi-bin/hvtm/zezoda\\.did\\?page=acs&uid=2&n=[0-9a-f]{64}");
    const PageAnswer google = get("page=acs&uid=2");
    EXPECT_TRUE(std::regex_match(callbackOfForm(google), callback)) << callbackOfForm(google);
}

TEST_F(AdminCalendarSettingTest, AUidThatNamesNoRegisteredUserIsRefusedWritingNothing) {
    const std::string notSpecified = sjis("ユーザが指定されていません。");
    // Every file there is, after one request that loads nothing.
    get("page=acs&uid=");
    const std::set<std::string> before = dataFiles();
    std::vector<PageCase> cases;
    for (const char* uid : {"", "&uid=", "&uid=%202", "&uid=2a", "&uid=x", "&uid=0", "&uid=-3",
                            "&uid=77", "&uid=99999999999"}) {
        cases.push_back(
            {std::string("GET uid [") + uid + "]",
             PageRequest{"GET", std::string("page=acs") + uid, "", true},
             HTML,
             {"id=\"message\">" + notSpecified + "</p>", "href=\"zezoda.did?page=aul\""},
             {"page=acs&amp;uid", "name=\"uid\""}});
        cases.push_back({std::string("JSON uid [") + uid + "]",
                         PageRequest{"GET", std::string("page=acs&type=json") + uid, "", true},
                         JSON,
                         {"{\"status\":\"error\",\"message\":\"" + notSpecified + "\"}"},
                         {}});
    }
    expectAnswers(cases);
    // A save and a returned token for such a uid store nothing.
    const std::string token =
        Qmsy::OAuth::OAuthExchange::percentEncode(QmsyTest::tokenOf(QmsyTest::tokenJson()));
    EXPECT_TRUE(get("page=acs&uid=0&n=x&token=" + token).holds(notSpecified));
    EXPECT_TRUE(
        post("uid=77&update=1&status=sync&target=caldav&calendar_url=" + std::string(DAV_URL_FORM))
            .holds(notSpecified));
    EXPECT_TRUE(post("uid=0&sync=1").holds(notSpecified));
    EXPECT_EQ(before, dataFiles());
    EXPECT_EQ(0, usersRow(77)->getId());
    // The texts that are no number: "uid=" before the table and five uids of it, as a page and
    // as JSON.
    EXPECT_EQ(11, countLogLines("uid param is invalid. : not a number"));
    EXPECT_EQ(2, countLogLines("uid param is invalid. : out of range"));
}

TEST_F(AdminCalendarSettingTest, ASaveForTheUserAndTheWayBack) {
    // A CalDAV target without calendar id is accepted here; the uid comes from the form.
    PageAnswer answer = run(PageRequest{
        "POST", "uid=3",
        "page=acs&" + formFields(true) +
            "&uid=2&update=1&status=sync&target=caldav&timezone=Asia%2FBangkok&calendar_url=" +
            DAV_URL_FORM + "&calendar_id="});
    EXPECT_TRUE(answer.holds(sjis("更新が完了しました。"))) << answer.body;
    EXPECT_TRUE(answer.holds("href=\"zezoda.did?page=acs&amp;uid=2\"")) << answer.body;
    const auto account = userService().findUser(userUsersId_);
    EXPECT_EQ(DAV_URL, account->getCalendarUrl());
    EXPECT_EQ("", account->getCalendarId());
    EXPECT_EQ(User::AUTH_TYPE_NONE, account->getCalendarAuthType());
    EXPECT_EQ("Asia/Bangkok", userService().findUserSettings(userUsersId_)->getTimezone());
    EXPECT_EQ(20, users(userUsersId_)->getStatus());
    EXPECT_EQ(0, userService().findUser(thirdUsersId_)->getId()) << "the other user is untouched";
    EXPECT_EQ(10, users(thirdUsersId_)->getStatus());

    // The immediate run for that user; a refusal leads back to the same user.
    answer = post("uid=2&sync=1");
    EXPECT_TRUE(answer.holds(sjis("同期処理を開始しました。"))) << answer.body;
    EXPECT_TRUE(answer.holds("href=\"zezoda.did?page=acs&amp;uid=2\""));
    EXPECT_EQ(10, users(userUsersId_)->getTrigger());
    answer = post("uid=2&update=1&status=sync&target=caldav&calendar_url=");
    EXPECT_TRUE(answer.holds(sjis("カレンダーURLが入力されていません。"))) << answer.body;
    EXPECT_TRUE(answer.holds("href=\"zezoda.did?page=acs&amp;uid=2\""));

    // A groupware that cannot tell the user's name: its text, and the way back to the user.
    groupware_.userInfoFailure = sjis("認証通信エラー");
    answer = get("page=acs&uid=2");
    EXPECT_TRUE(answer.holds("id=\"message\">" + sjis("認証通信エラー") + "</p>")) << answer.body;
    EXPECT_TRUE(answer.holds("href=\"zezoda.did?page=acs&amp;uid=2\""));
}

TEST_F(AdminCalendarSettingTest, ATokenComesBackToTheSameUserOnly) {
    QmsyTest::seedGoogleAccount(userUsersId_);
    QmsyTest::seedGoogleAccount(thirdUsersId_);
    const std::string callback = callbackOfForm(get("page=acs&uid=2"));
    const std::string nonce = callback.substr(callback.size() - 64);
    const std::string ownNonce = callbackOfForm(get("page=cs", false));
    const std::string token =
        Qmsy::OAuth::OAuthExchange::percentEncode(QmsyTest::tokenOf(QmsyTest::tokenJson(7)));
    const std::string failed = sjis("Google認証に失敗しました。");
    // The page a return leads to, and what it shows there.
    const auto returnWith = [&](const std::string& query, const std::string& page,
                                bool administrator = true) {
        EXPECT_EQ("zezoda.did?" + page, get(query, administrator).location) << query;
        return get(page, administrator);
    };

    // Another user's page, the user's own page and the administrator's own cs nonce refuse.
    EXPECT_TRUE(returnWith("page=acs&uid=3&n=" + nonce + "&token=" + token, "page=acs&uid=3")
                    .holds(failed));
    EXPECT_FALSE(hasTokens(thirdUsersId_));
    EXPECT_TRUE(returnWith("page=cs&n=" + nonce + "&token=" + token, "page=cs").holds(failed));
    EXPECT_FALSE(hasTokens(adminUsersId_));
    EXPECT_TRUE(
        returnWith("page=cs&n=" + nonce + "&token=" + token, "page=cs", false).holds(failed));
    EXPECT_TRUE(
        returnWith("page=acs&uid=2&n=" + ownNonce.substr(ownNonce.size() - 64) + "&token=" + token,
                   "page=acs&uid=2")
            .holds(failed));
    EXPECT_FALSE(hasTokens(userUsersId_));

    const PageAnswer stored =
        returnWith("page=acs&uid=2&n=" + nonce + "&token=" + token, "page=acs&uid=2");
    EXPECT_TRUE(stored.holds("data-state=\"enabled\"")) << stored.body;
    EXPECT_TRUE(stored.holds("id=\"notice\">" + sjis("Google 認証が完了しました。")));
    EXPECT_EQ("ya29.access-7", userService().findAuth(userUsersId_)->getAccessToken());
    EXPECT_FALSE(hasTokens(thirdUsersId_));
    EXPECT_EQ(User::AUTH_TYPE_GOOGLE_OAUTH,
              userService().findUser(userUsersId_)->getCalendarAuthType());
}

}  // namespace
