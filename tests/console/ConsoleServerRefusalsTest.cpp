// Refused requests of the console under lighttpd, as a browser sends them: forms of another
// session or account, a lost groupware session, and failures asked for in JSON on every page.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>

#include "console/PageOutput.h"
#include "console/PageTable.h"
#include "runtime/Secrets.h"
#include "store/PathResolver.h"
#include "store/ServiceManager.h"
#include "store/User.h"
#include "store/UserService.h"
#include "store/Users.h"
#include "tests/console/CgiProcess.h"
#include "tests/console/ConsoleFixture.h"
#include "tests/console/ConsoleServer.h"
#include "tests/support/TextCount.h"

namespace {

using QmsyTest::Answer;
using QmsyTest::ConsoleServerTest;
using QmsyTest::sjis;

const char CONSOLE[] = "/cgi-bin/hvtm/zezoda.did";

Qmsy::Service::UserService& userService() {
    return Qmsy::Service::ServiceManager::getInstance().getUserService();
}

// The value of the hidden field `name` of a form page; empty without one.
std::string fieldOf(const Answer& page, const std::string& name) {
    std::smatch match;
    return std::regex_search(page.body, match,
                             std::regex("name=\"" + name + "\" value=\"([^\"]*)\""))
               ? match[1].str()
               : std::string();
}

// What every POST of the form of `page` carries: its form token and its account.
std::string tokenFieldsOf(const Answer& page) {
    return "ftoken=" + fieldOf(page, "ftoken") + "&account=" + fieldOf(page, "account");
}

// The button back of an error or notice view: its address (HTML as written) and whether it
// goes back in the browser's history.
struct WayBack {
    std::string href;
    bool throughHistory = false;
};

WayBack wayBackOf(const Answer& page) {
    std::smatch match;
    WayBack back;
    if (std::regex_search(page.body, match,
                          std::regex("id=\"back\" href=\"([^\"]*)\" data-back=\"([^\"]*)\""))) {
        back.href = match[1].str();
        back.throughHistory = match[2].str() == "history";
    }
    return back;
}

// The calendar URL stored for the groupware user `hvUserId`.
std::string storedUrl(int32_t hvUserId) {
    return userService()
        .findUser(userService().findUsersByHvUserId(hvUserId)->getId())
        ->getCalendarUrl();
}

class ConsoleServerRefusalsTest : public ConsoleServerTest {
  protected:
    Answer post(const std::string& cookie, const std::string& body) {
        return exchange("POST", CONSOLE, cookie, body);
    }
};

// Two tabs of one browser: taro's form is saved after hanako logged in in the other tab.
// The save is refused, its way back loads the page afresh (hanako's now, as the cookie is
// hers) instead of stepping back in the history, where the browser would refill her page
// with taro's typing; a form that still carries taro's account is refused in her session.
TEST_F(ConsoleServerRefusalsTest, AFormOfAnotherSessionOrAccountStoresNothing) {
    std::string admin;
    login("admin", "admin-pass", false, admin);
    std::string taro;
    const Answer taroForm = login("taro", "taro-pass", true, taro);
    EXPECT_EQ(std::to_string(taro_), fieldOf(taroForm, "account"));
    std::string hanako;
    const Answer hanakoForm = login("hanako", "hanako-pass", false, hanako);
    const std::string hanakoNumber = fieldOf(hanakoForm, "account");
    ASSERT_NE("", hanakoNumber);
    ASSERT_NE(std::to_string(taro_), hanakoNumber);
    const int32_t hanakoId = std::stoi(hanakoNumber);

    const std::string refused = sjis("不正なリクエストです。ページを開き直してください。");
    const std::string taroTyping =
        "page=cs&update=1&status=stop&target=caldav&timezone=Asia%2FTokyo"
        "&calendar_url=https%3A%2F%2Ftaro.example.test%2Fcal%2F&calendar_id=taro";
    const Answer stale = post(hanako, tokenFieldsOf(taroForm) + "&" + taroTyping);
    EXPECT_NE(std::string::npos, stale.body.find(refused)) << stale.body;
    const WayBack back = wayBackOf(stale);
    EXPECT_EQ("zezoda.did?page=cs", back.href) << stale.body;
    EXPECT_FALSE(back.throughHistory) << "the page is loaded afresh";

    // The link gives hanako's own page: her account and token, none of taro's typing.
    const Answer fresh = get("?page=cs", hanako);
    EXPECT_EQ(hanakoNumber, fieldOf(fresh, "account"));
    EXPECT_EQ(fieldOf(hanakoForm, "ftoken"), fieldOf(fresh, "ftoken"));
    EXPECT_EQ(std::string::npos, fresh.body.find("taro.example.test"));

    // Her page as the browser refills it from its history: her token, taro's account and
    // typing; forms without an account or with another one; and forms that give the account
    // or the token twice (the last one being hers, also under an encoded name).
    const std::string token = "ftoken=" + fieldOf(fresh, "ftoken");
    const std::string own = "&account=" + hanakoNumber;
    for (const std::string& fields : {token + "&account=" + std::to_string(taro_), token,
                                      token + "&account=", token + "&account=" + hanakoNumber + "0",
                                      token + "&account=" + std::to_string(taro_) + own,
                                      token + "&%61ccount=" + std::to_string(taro_) + own,
                                      token + own + own, token + "&" + token + own}) {
        const Answer other = post(hanako, fields + "&" + taroTyping);
        EXPECT_NE(std::string::npos, other.body.find(refused)) << fields;
        EXPECT_EQ("zezoda.did?page=cs", wayBackOf(other).href) << fields;
        const Answer json = post(hanako, fields + "&type=json&" + taroTyping);
        EXPECT_EQ(Qmsy::CGI::jsonError(refused) + "\n", json.body) << fields;
    }
    EXPECT_EQ("", storedUrl(hanakoId));
    EXPECT_EQ("", storedUrl(taro_));
    EXPECT_NE(std::string::npos,
              log().find("POST of a form rendered for another account than the session's"));

    // A check of her own form keeps the way back through the history, to her typing.
    const Answer unchecked =
        post(hanako, tokenFieldsOf(fresh) + "&page=cs&update=1&status=sync&target=caldav");
    EXPECT_NE(std::string::npos, unchecked.body.find(sjis("カレンダーURLが入力されていません。")));
    EXPECT_TRUE(wayBackOf(unchecked).throughHistory);
    // Her own form saves into her account alone.
    const Answer saved = post(hanako, tokenFieldsOf(fresh) +
                                          "&page=cs&update=1&status=stop&target=caldav"
                                          "&calendar_url=https%3A%2F%2Fhanako.example.test%2F");
    EXPECT_NE(std::string::npos, saved.body.find(sjis("更新が完了しました。"))) << saved.body;
    EXPECT_EQ("https://hanako.example.test/", storedUrl(hanakoId));
    EXPECT_EQ("", storedUrl(taro_));
}

// The way back of a refused form names the page the form was posted to, with what it
// showed, or the start page when the session may not open that page.
TEST_F(ConsoleServerRefusalsTest, ARefusedFormLeadsToItsOwnPage) {
    std::string first;
    login("admin", "admin-pass", false, first);
    const std::string uid = std::to_string(taro_);
    const Answer settings = get("?page=acs&uid=" + uid, first);
    const Answer list = get("?page=aul", first);
    // The administrator logs in again in another tab: the earlier forms are stale.
    std::string admin;
    login("admin", "admin-pass", true, admin);
    std::string taro;
    login("taro", "taro-pass", false, taro);
    const struct {
        std::string cookie;
        std::string body;
        std::string href;
    } cases[] = {
        {admin, tokenFieldsOf(settings) + "&page=acs&uid=" + uid + "&sync=1",
         "zezoda.did?page=acs&amp;uid=" + uid},
        {admin, tokenFieldsOf(list) + "&page=aul&gid=a+b%26c&page_no=2&status_1=active",
         "zezoda.did?page=aul&amp;gid=a%20b%26c&amp;page_no=2"},
        {admin, tokenFieldsOf(settings) + "&page=xyz", "zezoda.did?page=am"},
        {taro, tokenFieldsOf(settings) + "&page=acs&uid=" + uid + "&sync=1", "zezoda.did?page=cs"},
        {taro, tokenFieldsOf(list) + "&page=aam&action_update=1", "zezoda.did?page=cs"},
    };
    for (const auto& c : cases) {
        const Answer refused = post(c.cookie, c.body);
        EXPECT_NE(std::string::npos,
                  refused.body.find(sjis("不正なリクエストです。ページを開き直してください。")))
            << c.body;
        const WayBack back = wayBackOf(refused);
        EXPECT_EQ(c.href, back.href) << c.body;
        EXPECT_FALSE(back.throughHistory) << c.body;
    }
}

// When the groupware no longer knows the session of the login, every page fails the same
// way until the person logs in through the option menu: the text says so and no button
// leads back into the console, to the request that failed or any other.
TEST_F(ConsoleServerRefusalsTest, ALostGroupwareSessionOffersNoWayBackIntoTheConsole) {
    std::string admin;
    login("admin", "admin-pass", false, admin);
    std::string taro;
    const Answer form = login("taro", "taro-pass", false, taro);
    const Answer settings = get("?page=acs&uid=" + std::to_string(taro_), admin);
    QmsyTest::runTool({QMSY_PYTHON, std::string(QMSY_STANDIN_DIR) + "/seed.py", "expire", "--dir",
                       root_ + "/data/standin"});

    const std::string option =
        sjis("認証に失敗しました。オプションメニュー経由で再度遷移してください。");
    const Answer answers[] = {
        get("?page=cs", taro),
        post(taro, tokenFieldsOf(form) + "&page=cs&sync=1"),
        get("?page=acs&uid=" + std::to_string(taro_), admin),
        post(admin, tokenFieldsOf(settings) + "&page=acs&uid=" + std::to_string(taro_) + "&sync=1"),
        get("?page=aul", admin),
    };
    for (const Answer& answer : answers) {
        EXPECT_NE(std::string::npos, answer.body.find(option)) << answer.body;
        EXPECT_EQ(std::string::npos, answer.body.find("id=\"back\"")) << answer.body;
        EXPECT_EQ(std::string::npos, answer.body.find(sjis("戻る"))) << answer.body;
    }
}

// A refused login says that the person at the browser may have changed. In a shared
// browser where taro is logged in, a login by the option menu's link or by its form, of
// another account with a wrong password or of one the administrator has not registered yet,
// or a link to the login without its fields (as another site may send the browser to), drops
// taro's session cookie, so that the browser's next page asks for a login. Taro's session row
// stays, with its contents, and his next login finds them.
TEST_F(ConsoleServerRefusalsTest, ARefusedLoginDropsTheBrowsersCookieAndKeepsTheStoredSession) {
    std::string admin;
    login("admin", "admin-pass", false, admin);
    QmsyTest::runTool({QMSY_PYTHON, std::string(QMSY_STANDIN_DIR) + "/seed.py", "user", "--login",
                       "jiro", "--password", "jiro-pass", "--dir", root_ + "/data/standin"});
    const struct {
        const char* fields;
        bool form;
        std::string message;
    } cases[] = {
        {"page=login&uid=hanako&pass=wrong", false, sjis("認証に失敗しました。")},
        {"page=login&uid=jiro&pass=jiro-pass", false, sjis("管理者の認証が完了していません。")},
        {"page=login", false, sjis("Halvern&#39;s Tamber でログインIDを指定してください")},
        {"page=login&uid=hanako&pass=wrong", true, sjis("認証に失敗しました。")},
        {"page=login&uid=jiro&pass=jiro-pass", true, sjis("管理者の認証が完了していません。")},
    };
    auto& sessions = Qmsy::Service::ServiceManager::getInstance().getSessionService();
    int32_t rowId = 0;
    std::string label;
    for (const auto& c : cases) {
        label = std::string(c.form ? "form: " : "link: ") + c.fields;
        std::string taro;
        ASSERT_NE(std::string::npos,
                  login("taro", "taro-pass", c.form, taro).body.find("name=\"account\""));
        // A value of taro's session contents, as the pages keep them.
        const auto held = sessions.findBySessionId(taro);
        held->setContent("groupInfo", label);
        sessions.saveSession(*held);
        rowId = held->getId();

        const Answer refused = c.form
                                   ? post(taro, c.fields)
                                   : exchange("GET", std::string(CONSOLE) + "?" + c.fields, taro);
        EXPECT_NE(refused.cookies.end(),
                  std::find(refused.cookies.begin(), refused.cookies.end(),
                            "sync_session=; Max-Age=0; HttpOnly; SameSite=Lax"))
            << label;
        if (c.form) {
            EXPECT_NE(std::string::npos, refused.body.find(c.message)) << label;
        } else {
            EXPECT_EQ(303, refused.status) << label;
            EXPECT_EQ("zezoda.did?page=lr", refused.location) << label;
            // The page of the refusal, as the browser loads it with the refusal's cookie.
            const auto refusal = std::find_if(
                refused.cookies.begin(), refused.cookies.end(), [](const std::string& cookie) {
                    return cookie.rfind("sync_login_refusal=", 0) == 0;
                });
            ASSERT_NE(refused.cookies.end(), refusal) << label;
            EXPECT_NE(std::string::npos,
                      getWithCookies("?page=lr", refusal->substr(0, refusal->find(';')))
                          .body.find(c.message))
                << label;
        }
        const auto kept = sessions.findBySessionId(taro);
        EXPECT_EQ(rowId, kept->getId()) << label;
        EXPECT_EQ(label, kept->getContent("groupInfo")) << label;
    }
    std::string again;
    login("taro", "taro-pass", false, again);
    const auto found = sessions.findBySessionId(again);
    EXPECT_EQ(rowId, found->getId());
    EXPECT_EQ(label, found->getContent("groupInfo"));
    EXPECT_NE(std::string::npos, get("?page=am", admin).body.find("zezoda.did?page=aul"))
        << "the sessions of other browsers stay";
}

// The page of a refused login by link shows only the console's own refusal texts: the cookie
// names one of them, and a cookie with a text of its own, or of 4,000 bytes, shows the text
// that sends the person back through the option menu; what the log keeps of it is cut as
// request values are.
TEST_F(ConsoleServerRefusalsTest, TheLoginRefusalPageShowsOnlyTheConsolesTexts) {
    const std::string option =
        sjis("認証に失敗しました。オプションメニュー経由で再度遷移してください。");
    const std::string planted = sjis("至急 0120-000-000 へ電話してください");
    const std::string hex =
        Qmsy::lowerHex(reinterpret_cast<const uint8_t*>(planted.data()), planted.size());
    std::string long4000;
    while (long4000.size() < 4000) {
        long4000 += hex;
    }
    long4000.resize(4000);
    const struct {
        std::string cookie;
        std::string shown;
    } cases[] = {
        {"not-registered", sjis("管理者の認証が完了していません。")},
        {hex, option},
        {long4000, option},
        {"Not-Registered", option},
    };
    for (const auto& c : cases) {
        const std::size_t before = log().size();
        const Answer shown = getWithCookies("?page=lr", "sync_login_refusal=" + c.cookie);
        EXPECT_EQ(200, shown.status) << c.cookie.size();
        EXPECT_NE(std::string::npos, shown.body.find("id=\"message\">" + c.shown + "</p>"))
            << c.cookie.size() << shown.body;
        EXPECT_EQ(std::string::npos, shown.body.find(planted));
        const std::string written = log().substr(before);
        EXPECT_FALSE(written.empty());
        EXPECT_GT(400u, QmsyTest::longestLine(written)) << c.cookie.size() << written;
        EXPECT_EQ(std::string::npos, written.find(planted)) << c.cookie.size();
    }
}

// One failing request of a page, asked for in JSON.
struct JsonFailure {
    const char* page;
    std::string method;
    std::string uri;
    std::string cookie;
    std::string body;
    // The answer's message (MS932); with `prefix`, its beginning, and the answer may hold
    // more than the JSON error object's members.
    std::string message;
    bool prefix = false;
};

// Every page of the page table answers the JSON error object for each of its failures when
// the request asks for JSON: the failures of its own work, and those every page shares (no
// session, an administrator page for a user, a refused form).
TEST_F(ConsoleServerRefusalsTest, EveryPageAnswersItsFailuresInJsonWhenAskedTo) {
    std::string admin;
    login("admin", "admin-pass", false, admin);
    std::string taro;
    const Answer form = login("taro", "taro-pass", false, taro);
    const Answer settings = get("?page=acs&uid=" + std::to_string(taro_), admin);
    // ichiro logs in, then his users row is removed: his history names no registered user.
    std::string ichiro;
    const int32_t ichiroNumber =
        std::stoi(fieldOf(login("ichiro", "ichiro-pass", false, ichiro), "account"));
    QmsyTest::runTool(
        {QMSY_PYTHON, "-c",
         "import sqlite3, sys\n"
         "with sqlite3.connect(sys.argv[1]) as db:\n"
         "    db.execute('DELETE FROM users WHERE hv_user_id=?', (int(sys.argv[2]),))\n",
         PathResolver::getPath(PathType::USERS_DB), std::to_string(ichiroNumber)});
    // Taro is busy: a change of his is refused.
    const std::string lock =
        Qmsy::Service::UserService::getLockPath(userService().findUsersByHvUserId(taro_)->getId());
    std::filesystem::create_directories(lock + "/B");
    // The test mail goes to a port where no server listens.
    const std::string mailSettings =
        tokenFieldsOf(settings) +
        "&page=aam&action_update=1&alert_enable=TRUE&smtp_host=127.0.0.1&smtp_port=1"
        "&smtp_auth=NONE&smtp_use_tls=FALSE&alert_from=a%40example.test&alert_to=b%40example.test";
    ASSERT_NE(std::string::npos, post(admin, mailSettings).body.find(sjis("更新が完了しました。")));

    const std::string userNotSpecified = sjis("ユーザが指定されていません。");
    const std::string adminFields = tokenFieldsOf(settings);
    const std::vector<JsonFailure> own = {
        {"cs", "POST", CONSOLE, taro,
         tokenFieldsOf(form) + "&page=cs&type=json&update=1&status=sync&target=caldav",
         sjis("カレンダーURLが入力されていません。")},
        {"acs", "GET", std::string(CONSOLE) + "?page=acs&uid=999&type=json", admin, "",
         userNotSpecified},
        {"acs", "POST", CONSOLE, admin,
         adminFields + "&page=acs&type=json&uid=" + std::to_string(taro_) +
             "&update=1&status=stop&target=caldav&calendar_url=https%3A%2F%2Fx.test%2F",
         sjis("ユーザがロックされているため更新できません。")},
        {"auhl", "GET", std::string(CONSOLE) + "?page=auhl&uid=999&type=json", admin, "",
         userNotSpecified},
        {"uhl", "GET", std::string(CONSOLE) + "?page=uhl&type=json", ichiro, "", userNotSpecified},
        {"aul", "POST", CONSOLE, admin,
         adminFields + "&page=aul&type=json&status_" + std::to_string(taro_) + "=active",
         sjis("他のユーザーが設定変更中であるため"), true},
        {"aam", "POST", CONSOLE, admin, adminFields + "&page=aam&type=json&action_send=1",
         sjis("テストメールの送信に失敗しました。"), true},
        {"aam", "POST", CONSOLE, admin,
         adminFields + "&page=aam&type=json&action_update=1&alert_enable=TRUE&smtp_auth=NONE",
         sjis("ホストを入力してください。")},
    };
    std::vector<JsonFailure> shared;
    for (const Qmsy::CGI::PageEntry& entry : Qmsy::CGI::pageTable()) {
        const std::string query = std::string(CONSOLE) + "?type=json&page=" + entry.code;
        shared.push_back(
            {entry.code, "GET", query, "", "",
             sjis("認証に失敗しました。オプションメニュー経由で再度遷移してください。")});
        if (entry.forAdministrators) {
            shared.push_back(
                {entry.code, "GET", query, taro, "", sjis("管理者でなければ表示できません。")});
        }
        shared.push_back({entry.code, "POST", CONSOLE, admin,
                          "ftoken=stale&account=1&type=json&page=" + std::string(entry.code),
                          sjis("不正なリクエストです。ページを開き直してください。")});
    }

    const auto expectJsonError = [&](const JsonFailure& f) {
        const std::string label = f.method + " " + f.uri + " " + f.body;
        const Answer answer = exchange(f.method, f.uri, f.cookie, f.body);
        EXPECT_EQ(200, answer.status) << label;
        EXPECT_EQ("application/json; charset=Shift-JIS", answer.contentType) << label;
        if (!f.prefix) {
            EXPECT_EQ(Qmsy::CGI::jsonError(f.message) + "\n", answer.body) << label;
            return;
        }
        const std::string text = Qmsy::CGI::jsonString(f.message);
        EXPECT_EQ(0u, answer.body.find("{\"status\":\"error\",")) << label << answer.body;
        EXPECT_NE(std::string::npos,
                  answer.body.find("\"message\":" + text.substr(0, text.size() - 1)))
            << label << answer.body;
    };
    std::set<std::string> pagesFailing;
    for (const JsonFailure& f : own) {
        expectJsonError(f);
        pagesFailing.insert(f.page);
    }
    for (const JsonFailure& f : shared) {
        expectJsonError(f);
    }
    // Every page whose own work can fail is in the table: all but the menu and the history of
    // all users, which fail only as every page does.
    for (const Qmsy::CGI::PageEntry& entry : Qmsy::CGI::pageTable()) {
        const std::string page = entry.code;
        EXPECT_EQ(page != "am" && page != "ahl", pagesFailing.count(page) == 1) << page;
    }
    std::filesystem::remove_all(lock);
}

}  // namespace
