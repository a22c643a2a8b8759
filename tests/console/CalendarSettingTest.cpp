// The user's calendar settings page "cs", run through the request flow in this process with
// the groupware faked and real SQLite files.
#include "console/pages/CalendarSetting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>

#include "console/CgiRequest.h"
#include "console/oauth/OAuthExchange.h"
#include "runtime/PercentEncoding.h"
#include "store/Auth.h"
#include "store/Calendar.h"
#include "store/User.h"
#include "store/UserService.h"
#include "store/UserSettings.h"
#include "store/Users.h"
#include "tests/console/OAuthTestSupport.h"
#include "tests/console/PageFixture.h"

namespace {

using Qmsy::DB::User;
using QmsyTest::DAV_URL;
using QmsyTest::HTML;
using QmsyTest::JSON;
using QmsyTest::PageAnswer;
using QmsyTest::PageRequest;
using QmsyTest::RELAY_KEY;
using QmsyTest::sjis;
using Fields = std::vector<std::pair<std::string, std::string>>;

constexpr char GOOGLE_URL[] =
    "https://apidata.googleusercontent.com/caldav/v2/a%40example.com/events/";

std::string formEncoded(const Fields& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
        body += (body.empty() ? "" : "&") + name + "=" + Qmsy::percentEncoded(value);
    }
    return body;
}

class CalendarSettingTest : public QmsyTest::PageTest {
  protected:
    void SetUp() override {
        PageTest::SetUp();
        settings("");
    }

    // The relay's settings, then `more`.
    void settings(const std::string& more) { writeSettings(QmsyTest::relaySettings() + more); }

    std::shared_ptr<Qmsy::DB::Users> users() { return userService().findUsersById(userUsersId_); }
    std::shared_ptr<User> account() { return userService().findUser(userUsersId_); }

    void setStatus(int32_t status, int32_t trigger = 0) {
        auto row = users();
        row->setStatus(status);
        row->setTrigger(trigger);
        userService().saveUsers(*row);
    }

    // The user's CalDAV account (made when missing) with the calendar URL `url`.
    void storeAccount(const std::string& url = DAV_URL) {
        auto row = account();
        if (row->getId() == 0) {
            row = QmsyTest::seedCalendarAccount(userUsersId_);
        }
        row->setCalendarUrl(url);
        row->setCalendarId("dav-user");
        row->setCalendarPassword("dav-pass");
        row->setCalendarAuthType(User::AUTH_TYPE_BASIC);
        userService().saveUser(*row);
    }
    // A stored CalDAV account with tokens and calendar data, as a save may find it.
    void seedStoredState() {
        storeAccount();
        auto auth = userService().findAuth(userUsersId_);
        auth->setUsersId(userUsersId_);
        auth->setAccessToken("stored-access");
        auth->setRefreshToken("stored-refresh");
        userService().saveAuth(*auth);
        Qmsy::DB::Calendar calendar;
        calendar.setUsersId(userUsersId_);
        calendar.setData("BEGIN:VCALENDAR");
        userService().saveCalendar(calendar);
    }
    bool hasCalendarData() { return userService().findCalendar(userUsersId_)->getId() != 0; }
    bool hasTokens() { return userService().findAuth(userUsersId_)->getId() != 0; }

    std::string lockPath() const { return Qmsy::Service::UserService::getLockPath(userUsersId_); }

    PageAnswer get(const std::string& query = "page=cs") {
        PageRequest request;
        request.query = query;
        request.administrator = false;
        return run(request);
    }
    // A POST of the user's form with the session's form token.
    PageAnswer post(const Fields& fields, bool withToken = true) {
        PageRequest request;
        request.method = "POST";
        Fields all = {{"page", "cs"}};
        if (withToken) {
            all.emplace_back("ftoken", formToken());
            all.emplace_back("account", formAccount());
        }
        all.insert(all.end(), fields.begin(), fields.end());
        request.body = formEncoded(all);
        request.administrator = false;
        return run(request);
    }

    // The relay link of the form, as the browser reads it from the page.
    static std::string authUrlOf(const PageAnswer& answer) {
        static const std::regex link("id=\"auth-link\" href=\"([^\"]*)\"");
        std::smatch match;
        return std::regex_search(answer.body, match, link) ? match[1].str() : std::string();
    }
    // The nonce the form's link carries back in its callback.
    std::string nonceOfForm() {
        const std::string callback = QmsyTest::callbackOf(authUrlOf(get()));
        const std::size_t at = callback.find("&n=");
        return at == std::string::npos ? std::string() : callback.substr(at + 3);
    }
};

TEST_F(CalendarSettingTest, TheFormShowsTheStoredSettings) {
    const struct {
        const char* label;
        int32_t status;
        std::string url;  // stored calendar URL; empty: none
        bool locked;
        std::vector<std::string> holds;
        std::vector<std::string> lacks;
    } cases[] = {
        {"no account yet", 10, "", false, {"id=\"target-google\" checked=\"checked\""}, {}},
        {"CalDAV, synchronisation on",
         20,
         DAV_URL,
         false,
         {sjis("同期中"), "id=\"sync\"", "id=\"target-caldav\" checked=\"checked\"",
          "value=\"https://dav.example.test/cal/\"",
          "id=\"calendar-id\" size=\"40\" "
          "autocomplete=\"off\" value=\"dav-user\"",
          "id=\"status-sync\" checked ",
          // No authorisation for a form that shows CalDAV: save Google first, it says.
          "id=\"auth-note\">"},
         {"id=\"status-warning\"", "dav-pass", "disabled", "id=\"back\"", "id=\"repair\"",
          "id=\"auth-link\""}},
        {"stopped",
         10,
         DAV_URL,
         false,
         {sjis("同期停止中"), "id=\"status-warning\"",
          "id=\"sync-off-warning\">" + sjis("カレンダーは同期されていません。"),
          "id=\"status-stop\" checked "},
         {"id=\"sync\"", "id=\"busy-warning\""}},
        {"disabled", 5, DAV_URL, false, {sjis("管理者により無効とされています"), "disabled"}, {}},
        // The warning says why: a run or change under way, settings cannot be saved now.
        {"locked",
         20,
         DAV_URL,
         true,
         {sjis("同期処理実行中"), "id=\"status-warning\"", "id=\"sync\"",
          "id=\"busy-warning\">" +
              sjis("同期処理または設定の変更が実行中です。終わるまで設定は保存できません。")},
         {"id=\"sync-off-warning\""}},
        {"locked and stopped",
         10,
         DAV_URL,
         true,
         {"id=\"busy-warning\"", "id=\"sync-off-warning\""},
         {}},
        {"Google",
         20,
         "https://apidata.googleusercontent.com/caldav/v2/a%40example.com/events/",
         false,
         {"id=\"target-google\" checked=\"checked\"", "value=\"a%40example.com\"",
          "id=\"auth-link\" href=\"http://relay.test:8081/oauth/onpre?state="},
         // The note to save Google first only while the stored target is another.
         {"id=\"target-caldav\" checked", "id=\"auth-note\""}},
        {"markup in the URL",
         20,
         "https://dav.test/<b>\"x\"</b>",
         false,
         {"value=\"https://dav.test/&lt;b&gt;&quot;x&quot;&lt;/b&gt;\""},
         {"<b>"}},
    };
    for (const auto& c : cases) {
        setStatus(c.status);
        if (!c.url.empty()) {
            storeAccount(c.url);
        }
        if (c.locked) {
            std::filesystem::create_directories(lockPath() + "/B");
        }
        const PageAnswer answer = get();
        std::filesystem::remove_all(lockPath());
        EXPECT_EQ(HTML, answer.contentType) << c.label;
        EXPECT_TRUE(answer.holds("<title>" + sjis("カレンダー同期") + "</title>")) << c.label;
        EXPECT_TRUE(answer.holds("data-hv-user-id=\"2\"")) << c.label;
        for (const std::string& text : c.holds) {
            EXPECT_TRUE(answer.holds(text)) << c.label << ": no [" << text << "] in\n"
                                            << answer.body;
        }
        for (const std::string& text : c.lacks) {
            EXPECT_FALSE(answer.holds(text)) << c.label << ": [" << text << "] in\n" << answer.body;
        }
    }
}

TEST_F(CalendarSettingTest, TimeZonesAdministratorsAndTheRepairSection) {
    auto settingsRow = userService().findUserSettings(userUsersId_);
    settingsRow->setUsersId(userUsersId_);
    settingsRow->setTimezone("Asia/Bangkok");
    userService().saveUserSettings(*settingsRow);
    const PageAnswer answer = get();
    EXPECT_TRUE(answer.holds(
        "<option value=\"Asia/Bangkok\" selected>" + sjis("タイ") +
        "(Asia/Bangkok)</option>\n<option value=\"Asia/Kuching\" >" + sjis("マレーシア") +
        "(Asia/Kuching)</option>\n"
        "<option value=\"Asia/Kuala_Lumpur\" >" +
        sjis("マレーシア") + "(Asia/Kuala_Lumpur)</option>\n<option value=\"Asia/Tokyo\" >" +
        sjis("日本") + "(Asia/Tokyo)</option>"))
        << answer.body;

    PageRequest admin;
    admin.query = "page=cs";
    EXPECT_TRUE(run(admin).holds("id=\"back\" href=\"zezoda.did?page=am\"")) << "administrator";

    const struct {
        std::string settings;
        std::string hvtmr;  // empty: no repair section
    } repairs[] = {
        {"REPAIR_MODE=true\n", "/cgi-bin/hvtm/hvtmr.cgi"},
        {"REPAIR_MODE=TRUE\nBASE_PATH=/gw\n", "/gw/hvtmr.cgi"},
        {"REPAIR_MODE=True\n", ""},
        {"REPAIR_MODE=yes\n", ""},
        {"", ""},
    };
    for (const auto& r : repairs) {
        settings(r.settings);
        const PageAnswer page = get();
        if (r.hvtmr.empty()) {
            EXPECT_FALSE(page.holds("id=\"repair\"")) << r.settings;
        } else {
            EXPECT_TRUE(page.holds("id=\"repair\"")) << r.settings;
            EXPECT_TRUE(page.holds("href=\"" + r.hvtmr + "\"")) << r.settings << page.body;
        }
    }
}

TEST_F(CalendarSettingTest, ARefusedGroupwarePasswordIsTakenOverOnce) {
    setStatus(21);
    const std::string notice =
        "id=\"notice\">" + sjis("Halvern&#39;s Tamber のパスワード情報を反映しました。");
    EXPECT_TRUE(get().holds(notice));
    EXPECT_EQ(20, users()->getStatus());
    EXPECT_FALSE(get().holds(notice));

    setStatus(21);
    EXPECT_EQ("{\"status\":\"success\"}", get("page=cs&type=json").body);
    EXPECT_EQ(20, users()->getStatus());
}

TEST_F(CalendarSettingTest, ChecksRefuseInOrderAndWriteNothing) {
    seedStoredState();
    setStatus(10);
    settings("GOOGLE_APPS_FOR_WORK_DOMAIN=example.com,corp.test\n");
    const std::string idMissing = sjis("カレンダーIDが入力されていません。");
    const std::string urlMissing = sjis("カレンダーURLが入力されていません。");
    const std::string urlInvalid = sjis("カレンダーURLが正しくありません。");
    const std::string outside = sjis(
        "指定されたカレンダーIDは使用できません。「example.com,corp.test」が含まれるカレンダー ID "
        "を指定してください。");
    const std::string unusable = sjis("指定されたカレンダーIDは使用できません。");
    const struct {
        Fields fields;
        std::string message;
    } cases[] = {
        {{{"status", "sync"}, {"target", "google"}, {"google_calendar_id", "  "}}, idMissing},
        {{{"status", "sync"}, {"target", ""}, {"google_calendar_id", ""}}, idMissing},
        {{{"status", "sync"}, {"google_calendar_id", "x@other.test"}}, outside},
        {{{"status", "stop"}, {"google_calendar_id", "a/b@example.com"}}, unusable},
        {{{"status", "stop"}, {"google_calendar_id", "a@example.com\"><script>"}}, unusable},
        {{{"status", "sync"}, {"target", "caldav"}, {"calendar_url", ""}, {"calendar_id", ""}},
         urlMissing},
        {{{"status", "sync"}, {"target", "caldav"}, {"calendar_url", DAV_URL}}, idMissing},
        {{{"status", "stop"}, {"target", "caldav"}, {"calendar_url", "ftp://dav.test/"}},
         urlInvalid},
        {{{"status", "stop"}, {"target", "caldav"}, {"calendar_url", "javascript:alert(1)"}},
         urlInvalid},
        {{{"status", "sync"},
          {"target", "caldav"},
          {"calendar_url", "https://"},
          {"calendar_id", "u"}},
         urlInvalid},
        {{{"status", "sync"}, {"target", "CalDAV"}, {"calendar_url", DAV_URL}}, idMissing},
    };
    for (const auto& c : cases) {
        Fields fields = c.fields;
        fields.emplace_back("update", "1");
        const PageAnswer answer = post(fields);
        EXPECT_TRUE(answer.holds("<p class=\"message\" id=\"message\">" + c.message + "</p>"))
            << formEncoded(c.fields) << "\n"
            << answer.body;
        EXPECT_TRUE(answer.holds("zezoda.did?page=cs\"")) << formEncoded(c.fields);
        EXPECT_EQ(DAV_URL, account()->getCalendarUrl()) << formEncoded(c.fields);
        EXPECT_EQ(10, users()->getStatus());
        EXPECT_TRUE(hasTokens()) << formEncoded(c.fields);
        EXPECT_TRUE(hasCalendarData());
    }
    const PageAnswer json = [&] {
        PageRequest request;
        request.method = "POST";
        request.body = formEncoded({{"ftoken", formToken()},
                                    {"account", formAccount()},
                                    {"type", "json"},
                                    {"update", "1"},
                                    {"status", "sync"},
                                    {"target", "caldav"}});
        request.administrator = false;
        return run(request);
    }();
    EXPECT_EQ(JSON, json.contentType);
    EXPECT_EQ("{\"status\":\"error\",\"message\":\"" + urlMissing + "\"}", json.body);
}

// The form's debug line masks the user information of any URL typed, a refused one too: a
// "://" in its query is no scheme.
TEST_F(CalendarSettingTest, TheCalendarUrlsDebugLineMasksItsUserInformation) {
    seedStoredState();
    const struct {
        const char* url;
        const char* logged;
    } cases[] = {
        {"u:secret@host/?next=http://y", "calendar_url: ****@host/?next=http://y,"},
        {"https://u:secret@dav.test/?next=http://y", "calendar_url: https://****@dav.test/?next="},
        {"u:secret@dav.test", "calendar_url: ****@dav.test,"},
    };
    for (const auto& c : cases) {
        const std::size_t mark = logMark();
        post({{"update", "1"}, {"status", "stop"}, {"target", "caldav"}, {"calendar_url", c.url}});
        const std::string log = logSince(mark);
        EXPECT_NE(std::string::npos, log.find(c.logged)) << c.url << "\n" << log;
        EXPECT_EQ(std::string::npos, log.find("secret")) << c.url;
    }
}

TEST_F(CalendarSettingTest, ASaveStoresTheFormAndResetsTheCalendarOnlyWhenItChanged) {
    seedStoredState();
    setStatus(10);
    // The same URL again with another zone: the calendar stays; blanks keep the password.
    PageAnswer answer = post({{"update", "1"},
                              {"status", "sync"},
                              {"target", "caldav"},
                              {"timezone", " Asia/Kuching "},
                              {"calendar_url", DAV_URL},
                              {"calendar_id", "dav-user"},
                              {"calendar_password", "   "}});
    EXPECT_TRUE(answer.holds(sjis("更新が完了しました。"))) << answer.body;
    EXPECT_TRUE(answer.holds("zezoda.did?page=cs\""));
    EXPECT_EQ(20, users()->getStatus());
    EXPECT_EQ("Asia/Kuching", userService().findUserSettings(userUsersId_)->getTimezone());
    EXPECT_EQ("dav-pass", account()->getCalendarPassword());
    EXPECT_TRUE(hasCalendarData());
    EXPECT_FALSE(hasTokens()) << "a CalDAV target loses the Google tokens";
    EXPECT_EQ(std::string::npos, logText().find("RESET CALENDAR"));

    // A new URL resets the calendar; the password is kept as typed; user-info is not logged.
    seedStoredState();
    answer = post({{"update", "1"},
                   {"status", "stop"},
                   {"target", "caldav"},
                   {"timezone", "Europe/Paris"},
                   {"calendar_url", "https://me:secret@dav2.example.test/c/"},
                   {"calendar_id", ""},
                   {"calendar_password", " p w "}});
    EXPECT_TRUE(answer.holds(sjis("更新が完了しました。"))) << answer.body;
    auto row = account();
    EXPECT_EQ("https://me:secret@dav2.example.test/c/", row->getCalendarUrl());
    EXPECT_EQ("", row->getCalendarId());
    EXPECT_EQ(" p w ", row->getCalendarPassword());
    EXPECT_EQ(User::AUTH_TYPE_NONE, row->getCalendarAuthType());
    EXPECT_EQ(10, users()->getStatus());
    EXPECT_EQ("Asia/Tokyo", userService().findUserSettings(userUsersId_)->getTimezone());
    EXPECT_FALSE(hasCalendarData());
    const std::string log = logText();
    EXPECT_NE(std::string::npos, log.find("USERSID[" + std::to_string(userUsersId_) +
                                          "] RESET CALENDAR [https://****@dav2.example.test/c/]"));
    EXPECT_NE(std::string::npos, log.find("calendar_url: https://****@dav2.example.test/c/"));
    EXPECT_EQ(std::string::npos, log.find("secret@"));
    EXPECT_EQ(std::string::npos, log.find(" p w "));
    EXPECT_EQ(std::string::npos, log.find("dav-pass"));

    // To Google: a new id is a change; the tokens stay.
    seedStoredState();
    post({{"update", "1"},
          {"status", "sync"},
          {"target", "google"},
          {"google_calendar_id", " a@example.com "}});
    row = account();
    EXPECT_EQ("a@example.com", row->getGoogleCalendarId());
    EXPECT_EQ("dav-user", row->getCalendarId());
    EXPECT_FALSE(hasCalendarData());
    EXPECT_TRUE(hasTokens());
    // The same id again keeps the calendar.
    Qmsy::DB::Calendar calendar;
    calendar.setUsersId(userUsersId_);
    userService().saveCalendar(calendar);
    post({{"update", "1"}, {"status", "sync"}, {"google_calendar_id", "a@example.com"}});
    EXPECT_TRUE(hasCalendarData());

    // Google with synchronisation off and no id: an empty URL, so the form shows Google.
    post({{"update", "1"}, {"status", "stop"}, {"target", "google"}, {"google_calendar_id", ""}});
    EXPECT_EQ("", account()->getCalendarUrl());
    EXPECT_TRUE(get().holds("id=\"target-google\" checked=\"checked\""));
}

TEST_F(CalendarSettingTest, ASaveOfABusyOrDisabledUser) {
    seedStoredState();
    setStatus(20);
    std::filesystem::create_directories(lockPath() + "/B");
    const PageAnswer busy = post({{"update", "1"},
                                  {"status", "stop"},
                                  {"target", "caldav"},
                                  {"calendar_url", "https://new.example.test/"}});
    EXPECT_TRUE(busy.holds(sjis("ユーザがロックされているため更新できません。"))) << busy.body;
    EXPECT_EQ(DAV_URL, account()->getCalendarUrl());
    EXPECT_EQ(20, users()->getStatus());
    EXPECT_TRUE(hasTokens()) << "a refused save loses nothing";
    EXPECT_TRUE(hasCalendarData());
    EXPECT_TRUE(std::filesystem::is_directory(lockPath() + "/B"));
    std::filesystem::remove_all(lockPath());

    setStatus(5);
    post({{"update", "1"},
          {"status", "sync"},
          {"target", "caldav"},
          {"calendar_url", DAV_URL},
          {"calendar_id", "u2"}});
    EXPECT_EQ(5, users()->getStatus());
    EXPECT_EQ("u2", account()->getCalendarId());
    EXPECT_FALSE(std::filesystem::exists(lockPath())) << "the lock is released";
}

// A save writes the users row as read again under the lock: what the synchronisation
// program (or an administrator) wrote after the page read the row, while the page waited on
// the groupware, stays.
TEST_F(CalendarSettingTest, ASaveReadsTheUsersRowAgainUnderTheLock) {
    storeAccount();
    const struct {
        const char* label;
        int32_t statusMeanwhile;  // 0: the status is left alone
        int32_t status;           // after the save
    } cases[] = {
        {"a run asked for", 0, 20},
        {"the user disabled", 5, 5},
    };
    for (const auto& c : cases) {
        setStatus(10);
        groupware_.onUserInfo = [&] {
            auto row = users();
            row->setTrigger(10);
            if (c.statusMeanwhile != 0) {
                row->setStatus(c.statusMeanwhile);
            }
            userService().saveUsers(*row);
        };
        const PageAnswer saved = post({{"update", "1"},
                                       {"status", "sync"},
                                       {"target", "caldav"},
                                       {"calendar_url", DAV_URL},
                                       {"calendar_id", "dav-user"}});
        groupware_.onUserInfo = nullptr;
        EXPECT_TRUE(saved.holds(sjis("更新が完了しました。"))) << c.label << saved.body;
        EXPECT_EQ(10, users()->getTrigger()) << c.label;
        EXPECT_EQ(c.status, users()->getStatus()) << c.label;
    }
}

TEST_F(CalendarSettingTest, ImmediateRunRequests) {
    const struct {
        const char* label;
        int32_t status;
        bool locked;
        Fields fields;
        std::string notice;
        int32_t trigger;
    } cases[] = {
        {"on", 20, false, {{"sync", "1"}}, sjis("同期処理を開始しました。"), 10},
        {"running", 20, true, {{"sync", "1"}}, sjis("現在同期中です。"), 0},
        {"off",
         10,
         false,
         {{"sync", "1"}},
         sjis("同期が停止しているため、同期処理を開始できません。"),
         0},
        {"update and sync",
         20,
         false,
         {{"update", "1"},
          {"sync", "1"},
          {"status", "sync"},
          {"target", "caldav"},
          {"calendar_url", DAV_URL},
          {"calendar_id", "u"}},
         sjis("更新が完了しました。"),
         0},
    };
    for (const auto& c : cases) {
        setStatus(c.status);
        if (c.locked) {
            std::filesystem::create_directories(lockPath() + "/B");
        }
        const PageAnswer answer = post(c.fields);
        std::filesystem::remove_all(lockPath());
        EXPECT_TRUE(answer.holds("id=\"message\">" + c.notice + "</p>")) << c.label << answer.body;
        EXPECT_EQ(c.trigger, users()->getTrigger()) << c.label;
    }
    // A POST with neither button: the frame with empty contents.
    const PageAnswer nothing = post({{"status", "sync"}});
    EXPECT_EQ(HTML, nothing.contentType);
    EXPECT_TRUE(nothing.holds("<main>\n\n</main>")) << nothing.body;

    const struct {
        int32_t status;
        Fields fields;
        std::string body;
    } json[] = {
        {20, {{"type", "json"}, {"sync", "1"}}, "{\"status\":\"success\"}"},
        {10,
         {{"type", "json"}, {"sync", "1"}},
         "{\"status\":\"error\",\"message\":\"" +
             sjis("同期が停止しているため、同期処理を開始できません。") + "\"}"},
        {10, {{"type", "json"}}, "{\"status\":\"success\"}"},
    };
    for (const auto& j : json) {
        setStatus(j.status);
        const PageAnswer answer = post(j.fields);
        EXPECT_EQ(JSON, answer.contentType);
        EXPECT_EQ(j.body, answer.body);
    }
}

TEST_F(CalendarSettingTest, APostWithoutTheSessionsFormTokenIsRefused) {
    seedStoredState();
    const std::string refused = sjis("不正なリクエストです。ページを開き直してください。");
    const Fields change = {{"update", "1"},
                           {"status", "sync"},
                           {"target", "caldav"},
                           {"calendar_url", "https://evil.example.test/"},
                           {"calendar_id", "x"}};
    EXPECT_TRUE(post(change, false).holds(refused));
    // A wrong token; the session's token with the administrator's account, with none, with
    // an empty one.
    const Fields wrongs[] = {{{"ftoken", formToken() + "0"}, {"account", formAccount()}},
                             {{"ftoken", formToken()}, {"account", formAccount(true)}},
                             {{"ftoken", formToken()}},
                             {{"ftoken", formToken()}, {"account", ""}}};
    for (const Fields& wrong : wrongs) {
        Fields fields = change;
        fields.insert(fields.end(), wrong.begin(), wrong.end());
        EXPECT_TRUE(post(fields, false).holds(refused)) << formEncoded(wrong);
    }
    EXPECT_TRUE(post({{"sync", "1"}}, false).holds(refused));
    EXPECT_EQ(DAV_URL, account()->getCalendarUrl());
    EXPECT_EQ(0, users()->getTrigger());
    // The form carries the token and the account that a POST needs.
    const PageAnswer form = get();
    EXPECT_TRUE(form.holds("name=\"ftoken\" value=\"" + formToken() + "\""));
    EXPECT_TRUE(form.holds("name=\"account\" value=\"" + formAccount() + "\""));
}

TEST_F(CalendarSettingTest, TheAuthorisationLinkAndTheTokenItBringsBack) {
    storeAccount(GOOGLE_URL);
    settings("CALLBACK_SCHEME=http\n");
    const PageAnswer form = get();
    EXPECT_TRUE(form.holds("data-state=\"\"")) << "not authorised yet";
    const std::string callback = QmsyTest::callbackOf(authUrlOf(form));
    static const std::regex expected(
        "http://console\\.test/cgi-bin/hvtm/zezoda\\.did\\?page=cs&n=[0-9a-f]{64}");
    EXPECT_TRUE(std::regex_match(callback, expected)) << callback;
    EXPECT_EQ(callback.substr(callback.size() - 64), nonceOfForm())
        << "the same nonce until a token comes back with it";

    const std::string failed = sjis("Google認証に失敗しました。");
    const auto tokenParam = [](const std::string& json, const std::string& key = RELAY_KEY) {
        return "&token=" + Qmsy::OAuth::OAuthExchange::percentEncode(QmsyTest::tokenOf(json, key));
    };
    // Each return is answered with the way to the page alone, which tells the outcome once.
    const auto returnWith = [&](const std::string& query) {
        const PageAnswer back = get(query);
        EXPECT_EQ("zezoda.did?page=cs", back.location) << query;
        EXPECT_EQ(0u, back.headers.find("Status: 303 See Other\n")) << back.headers;
        EXPECT_EQ("", back.body);
        return get();
    };
    const struct {
        const char* label;
        std::function<std::string()> query;
    } refusals[] = {
        {"no nonce", [&] { return "page=cs" + tokenParam(QmsyTest::tokenJson(4)); }},
        {"another nonce",
         [&] { return "page=cs&n=" + std::string(64, 'a') + tokenParam(QmsyTest::tokenJson(4)); }},
        {"refusal",
         [&] { return "page=cs&n=" + nonceOfForm() + tokenParam(R"({"error":"access_denied"})"); }},
        {"another key",
         [&] {
             return "page=cs&n=" + nonceOfForm() +
                    tokenParam(QmsyTest::tokenJson(), "another-key-0123");
         }},
        {"a lifetime beyond the bound",
         [&] {
             return "page=cs&n=" + nonceOfForm() +
                    tokenParam(R"({"access_token":"a","expires_in":1e308,"token_type":"Bearer",)"
                               R"("refresh_token":"r"})");
         }},
    };
    for (const auto& r : refusals) {
        const PageAnswer landing = returnWith(r.query());
        EXPECT_TRUE(landing.holds("id=\"message\">" + failed + "</p>")) << r.label << landing.body;
        EXPECT_TRUE(landing.holds("href=\"zezoda.did?page=cs\" data-back=\"\"")) << r.label;
        EXPECT_FALSE(hasTokens()) << r.label;
        EXPECT_FALSE(get().holds(failed)) << r.label << ": told once";
    }
    EXPECT_EQ("{\"status\":\"error\",\"message\":\"" + failed + "\"}",
              get("page=cs&type=json" + tokenParam(QmsyTest::tokenJson(4))).body);

    // A held lock stores nothing, keeps the directory and leaves the link usable: the same
    // return, once the lock is gone, stores its token.
    const std::string good = "page=cs&n=" + nonceOfForm() + tokenParam(QmsyTest::tokenJson(4));
    std::filesystem::create_directories(lockPath() + "/B");
    EXPECT_EQ("{\"status\":\"error\",\"message\":\"" +
                  sjis("ユーザがロックされているため更新できません。") + "\"}",
              get(good + "&type=json").body);
    EXPECT_TRUE(returnWith(good).holds(sjis("ユーザがロックされているため更新できません。")));
    EXPECT_FALSE(hasTokens());
    EXPECT_TRUE(std::filesystem::is_directory(lockPath() + "/B"));
    std::filesystem::remove_all(lockPath());
    EXPECT_EQ(good, "page=cs&n=" + nonceOfForm() + good.substr(good.find("&token=")))
        << "the link shown is still the same";

    const PageAnswer stored = returnWith(good);
    EXPECT_TRUE(stored.holds("data-state=\"enabled\"")) << stored.body;
    EXPECT_TRUE(stored.holds("id=\"notice\">" + sjis("Google 認証が完了しました。")));
    EXPECT_FALSE(get().holds("id=\"notice\"")) << "told once";
    const auto auth = userService().findAuth(userUsersId_);
    EXPECT_EQ("ya29.access-4", auth->getAccessToken());
    EXPECT_EQ("3600", auth->getExpiresIn());
    EXPECT_EQ(User::AUTH_TYPE_GOOGLE_OAUTH, account()->getCalendarAuthType());

    // The same return, or one of another nonce, brings no token back again, nor does it tell
    // of a failure over the token stored: the form stays as it is.
    const std::size_t at = good.find("&token=");
    for (const std::string& again :
         {good, good.substr(0, at) + tokenParam(QmsyTest::tokenJson(9)),
          "page=cs&n=" + std::string(64, 'a') + tokenParam(QmsyTest::tokenJson(9))}) {
        const PageAnswer landing = returnWith(again);
        EXPECT_FALSE(landing.holds(failed)) << again;
        EXPECT_FALSE(landing.holds("id=\"notice\"")) << again;
        EXPECT_TRUE(landing.holds("data-state=\"enabled\"")) << again;
    }
    EXPECT_EQ("ya29.access-4", userService().findAuth(userUsersId_)->getAccessToken());
    // A return refused for the lock is told still.
    std::filesystem::create_directories(lockPath() + "/B");
    EXPECT_TRUE(returnWith("page=cs&n=" + nonceOfForm() + tokenParam(QmsyTest::tokenJson(6)))
                    .holds(sjis("ユーザがロックされているため更新できません。")));
    std::filesystem::remove_all(lockPath());

    EXPECT_EQ(
        "{\"status\":\"success\"}",
        get("page=cs&type=json&n=" + nonceOfForm() + tokenParam(QmsyTest::tokenJson(5))).body);
    EXPECT_EQ(auth->getId(), userService().findAuth(userUsersId_)->getId());
    EXPECT_EQ("1//refresh-5", userService().findAuth(userUsersId_)->getRefreshToken());
}

TEST_F(CalendarSettingTest, WithoutUsableRelaySettingsTheFormSaysSo) {
    writeSettings();
    const PageAnswer noRelay = get();
    EXPECT_TRUE(noRelay.holds("id=\"auth-unavailable\"")) << noRelay.body;
    EXPECT_FALSE(noRelay.holds("id=\"auth-link\""));
    EXPECT_FALSE(noRelay.holds("id=\"auth-note\""));
    EXPECT_NE(std::string::npos, logText().find("OAuth relay is not configured"));

    settings("");
    // The callback's host comes from the request only when it is a host: no link otherwise.
    std::string longest;
    while (longest.size() < 253) {
        longest += (longest.empty() ? "" : ".") +
                   std::string(std::min<std::size_t>(63, 252 - longest.size()), 'a');
    }
    const struct {
        std::string host;
        bool link;
    } hosts[] = {
        {"evil.test/x?", false},
        {"a b", false},
        {"evil.test#", false},
        {"user@evil.test", false},
        {longest, true},
        {longest + "b", false},
        {std::string(64, 'a'), false},
        {"a..b", false},
        {"-a.test", false},
        {"a-.test", false},
        {"console.test:8080", true},
        {"console.test:65535", true},
        {"console.test:65536", false},
        {"console.test:", false},
        {"console.test:80:81", false},
        {":8080", false},
        {"[::1]:8080", true},
        {"[::1", false},
        {"[::1]x", false},
        {"[fe80::1%25eth0]", false},
        {"127.0.0.1", true},
        {"", false},
    };
    for (const auto& h : hosts) {
        PageRequest request;
        request.query = "page=cs";
        request.administrator = false;
        request.host = h.host;
        const std::size_t mark = logMark();
        const PageAnswer answer = run(request);
        EXPECT_EQ(h.link, answer.holds("id=\"auth-link\"")) << h.host;
        EXPECT_EQ(!h.link, answer.holds("id=\"auth-unavailable\"")) << h.host;
        EXPECT_EQ(h.link ? 0 : 1, countLogLines("callback url cannot be made", mark)) << h.host;
    }
}

TEST_F(CalendarSettingTest, AFailedGroupwareCallEndsTheWork) {
    setStatus(21);
    groupware_.userInfoFailure = sjis("認証通信エラー");
    const PageAnswer html = get();
    EXPECT_TRUE(html.holds("id=\"message\">" + sjis("認証通信エラー") + "</p>")) << html.body;
    EXPECT_EQ("{\"status\":\"error\",\"message\":\"" + sjis("認証通信エラー") + "\"}",
              get("page=cs&type=json").body);
    EXPECT_EQ(21, users()->getStatus());
}

}  // namespace
