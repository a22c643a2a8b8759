/*
 * Tests LoginUser and the login path through the CGI request controller against a fake groupware
 * with three accounts. The fixture installs the fake before each test. Helpers either call login
 * directly or run a whole request with given environment variables and body, then read back the
 * answer and the Set-Cookie line. The tests check that an administrator's login registers and
 * disables user rows, and that a user needs an existing row. They also cover session rows kept
 * across logins, loading and expiry of sessions by cookie, and the 303 answers and refusal cookies
 * of link, form and JSON logins.
 */
#include "console/LoginUser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "console/CGI.h"
#include "console/CgiRequest.h"
#include "runtime/Exception.h"
#include "runtime/Secrets.h"
#include "store/Clock.h"
#include "store/HalvernsUser.h"
#include "store/PathResolver.h"
#include "store/ServiceManager.h"
#include "store/Session.h"
#include "store/SessionService.h"
#include "store/SqliteException.h"
#include "store/UserService.h"
#include "store/Users.h"
#include "tests/console/ConsoleFixture.h"
#include "tests/console/FakeCgiAPIClient.h"

namespace {

using Qmsy::CGI::LoginUser;
using QmsyTest::sjis;
using Env = std::map<std::string, std::string>;

Qmsy::Service::SessionService& sessionService() {
    return Qmsy::Service::ServiceManager::getInstance().getSessionService();
}

class LoginUserTest : public QmsyTest::ConsoleTest {
  protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        // Each entry gives login id, password, groupware id, name and whether it is an
        // administrator. The empty password of hanako is used by EmptyPasswordGoesToTheGroupware.
        groupware_.accounts = {
            {"admin", "admin-pass", "1", "管理 花子", true},
            {"taro", "taro-pass", "2", "山田 太郎", false},
            {"hanako", "", "3", "佐藤 花子", false},
        };
        groupware_.install();
    }

    // The message of the Qmsy::Exception that `login` throws; "" when it throws none.
    std::string loginFailure(const std::string& loginId, const std::string& password) {
        LoginUser user;
        try {
            user.login(loginId, password);
        } catch (const Qmsy::Exception& e) {
            return e.message();
        }
        return "";
    }

    // A whole request through the request controller; returns what it writes.
    std::string request(const Env& env, const std::string& body = "") {
        QmsyTest::ScopedCgiEnv scoped(env);
        std::istringstream in(body);
        Qmsy::CGI::CGI cgi;
        // The controller is given the console's script path and the body stream. A failed
        // initialize marks the test failed but still runs the request.
        EXPECT_TRUE(cgi.initialize(root_.file("zezoda.did"), in));
        std::ostringstream out;
        cgi.run(out);
        return out.str();
    }

    static std::string loginQuery(const std::string& loginId, const std::string& password) {
        return "page=login&uid=" + loginId + "&pass=" + password;
    }

    // The session id of the Set-Cookie line; fails the test unless there is exactly one.
    static std::string cookieOf(const std::string& answer) {
        // Captures the value of the sync_session cookie only, stopping at ';' or the end of the
        // line. The attributes after it are matched but not returned.
        static const std::regex line("(^|\n)Set-Cookie: sync_session=([^;\n]*)[^\n]*");
        auto begin = std::sregex_iterator(answer.begin(), answer.end(), line);
        // More than one sync_session cookie, or none, fails the test. With none, "" is returned.
        EXPECT_EQ(1, std::distance(begin, std::sregex_iterator())) << answer;
        return begin == std::sregex_iterator() ? "" : (*begin)[2].str();
    }

    QmsyTest::FakeGroupware groupware_;
};

TEST_F(LoginUserTest, AdministratorsLoginRegistersEveryGroupwareUser) {
    LoginUser user;
    user.login("admin", "admin-pass");
    EXPECT_TRUE(user.isAdmin());

    // The administrator's login registers all three groupware users, including itself.
    for (int hvUserId : {1, 2, 3}) {
        const auto row = usersRow(hvUserId);
        ASSERT_NE(0, row->getId()) << hvUserId;
        EXPECT_EQ(0, row->getStatus()) << hvUserId;
        const std::string part = std::to_string(row->getId());
        // For each registered user, the calendar, calendar link, groupware user and user databases
        // exist under the row's own id.
        for (int32_t type : {PathType::CALENDAR_DB, PathType::CALENDAR_LINK_DB,
                             PathType::HALVERNS_USER_DB, PathType::USER_DB}) {
            EXPECT_TRUE(std::filesystem::exists(PathResolver::getPartPath(type, part)))
                << hvUserId << " / " << type;
        }
        // The users row stays at status 0 while the user store's record gets status 10.
        EXPECT_EQ(10, userService().findUser(row->getId())->getStatus());
    }
    // Only the logging-in administrator gets a groupware account row; the others are registered
    // without one.
    EXPECT_EQ(0, userService().findHalvernsUser(usersRow(2)->getId())->getId())
        << "registration writes no account row";

    const auto account = userService().findHalvernsUser(usersRow(1)->getId());
    EXPECT_EQ(1, account->getHvUserId());
    EXPECT_EQ("admin", account->getLoginId());
    EXPECT_EQ("admin-pass", account->getPassword());
    EXPECT_EQ("管理 花子", account->getName());
    EXPECT_EQ("rss-1-1", account->getRssId());
    EXPECT_EQ("token-1", account->getStoken());
    EXPECT_TRUE(account->isAdministrator());

    // A session id of 36 characters is the length of the cookie value checked in the request
    // tests.
    EXPECT_EQ(36u, user.getSessionId().size());
    const auto session = sessionService().findBySessionId(user.getSessionId());
    EXPECT_NE(0, session->getId());
    EXPECT_EQ(usersRow(1)->getId(), session->getUsersId());
    // Registering everyone reuses the single client that authenticated the administrator.
    EXPECT_EQ(1, groupware_.clientsBuilt) << "one client serves the whole login";
    // The password must not appear anywhere in the log text.
    EXPECT_EQ(std::string::npos, logText().find("admin-pass"));
}

TEST_F(LoginUserTest, UsersLogInOnlyWithAUsersRow) {
    // Before any administrator has logged in, taro has no users row and is refused.
    EXPECT_EQ(sjis("管理者の認証が完了していません。"), loginFailure("taro", "taro-pass"));
    EXPECT_NE(std::string::npos, logText().find("administrator has not authenticated."));

    LoginUser admin;
    admin.login("admin", "admin-pass");
    LoginUser taro;
    taro.login("taro", "taro-pass");  // its row is disabled (status 0) and it still logs in
    EXPECT_FALSE(taro.isAdmin());
    // Logging in does not enable the row: it stays at status 0.
    EXPECT_EQ(0, usersRow(2)->getStatus());
    const auto account = userService().findHalvernsUser(usersRow(2)->getId());
    EXPECT_EQ(Qmsy::DB::HalvernsUser::AUTHORITY_USER, account->getAuthority());
    EXPECT_EQ(2, taro.getHvUserId());
}

// A login keeps the row and its contents, but not what the earlier login kept of the Google
// authorisation's returns to each page: those belong to that login.
TEST_F(LoginUserTest, SecondLoginEndsTheFirstCookieAndKeepsTheRow) {
    LoginUser first;
    first.login("admin", "admin-pass");
    // groupInfo is kept across logins, while the two oauthOutcome keys, one per returning page,
    // are expected to be dropped.
    first.setSessionValue("groupInfo", "[]");
    first.setSessionValue("oauthOutcome:page=cs", "stored\n\n");
    first.setSessionValue("oauthOutcome:page=acs&uid=2", "\nab12\nrefused");
    first.saveSession();
    const int32_t rowId = sessionService().findBySessionId(first.getSessionId())->getId();

    LoginUser second;
    second.login("admin", "admin-pass");
    EXPECT_NE(first.getSessionId(), second.getSessionId());
    // The old cookie no longer finds a row (id 0).
    EXPECT_EQ(0, sessionService().findBySessionId(first.getSessionId())->getId());
    const auto row = sessionService().findBySessionId(second.getSessionId());
    // The second login rewrites the same session row under a new id instead of creating another
    // one.
    EXPECT_EQ(rowId, row->getId());
    EXPECT_EQ("[]", row->getContent("groupInfo"));
    EXPECT_FALSE(row->hasContent("oauthOutcome:page=cs"));
    EXPECT_FALSE(row->hasContent("oauthOutcome:page=acs&uid=2"));
    // The new login starts a fresh oauthNonceKey in the kept row.
    EXPECT_TRUE(row->hasContent("oauthNonceKey"));
}

TEST_F(LoginUserTest, AdministratorsLoginDisablesEnabledRowsOfVanishedUsers) {
    // Arguments are groupware id, administrator flag and status. The groupware lists only ids 1 to
    // 3, so 5 to 9 have vanished.
    seedAccount(2, false, 10);  // listed: stays as it is
    seedAccount(5, false, 10);
    seedAccount(6, false, 20);
    seedAccount(7, false, 21);
    seedAccount(8, false, 0);
    seedAccount(9, false, 5);
    const std::string before9 = usersRow(9)->getUpdateDatetime();

    LoginUser admin;
    admin.login("admin", "admin-pass");
    // Vanished rows at status 10, 20, 21 or already 0 end at 0. The row at status 5 keeps its
    // status, and the listed id 2 stays at 10.
    const std::pair<int, int> expected[] = {{2, 10}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 5}};
    for (const auto& [hvUserId, status] : expected) {
        EXPECT_EQ(status, usersRow(hvUserId)->getStatus()) << hvUserId;
    }
    // The status-5 row keeps its update time, so it was not written.
    EXPECT_EQ(before9, usersRow(9)->getUpdateDatetime()) << "disabled rows are not written";
}

TEST_F(LoginUserTest, ListWithoutTheAdministratorDisablesNobody) {
    seedAccount(1, true, 10);
    seedAccount(5, false, 20);
    // A listing that lacks the logging-in administrator is treated as incomplete, and nobody is
    // disabled.
    groupware_.listing = std::vector<std::pair<std::string, std::string>>{{"2", "山田 太郎"}};
    LoginUser admin;
    admin.login("admin", "admin-pass");
    EXPECT_EQ(20, usersRow(5)->getStatus());
    EXPECT_NE(0, usersRow(2)->getId()) << "the listed users are still registered";
    // The incomplete listing is reported in the log.
    EXPECT_NE(std::string::npos, logText().find("lacks the administrator"));
}

TEST_F(LoginUserTest, UsersWhoseIdIsNoNumberAreSkipped) {
    seedAccount(5, false, 20);
    groupware_.listing = std::vector<std::pair<std::string, std::string>>{
        {"1", "管理 花子"}, {"x7", "壊れた"}, {"", "空"}, {"2", "山田 太郎"}};
    LoginUser admin;
    admin.login("admin", "admin-pass");
    EXPECT_NE(0, usersRow(2)->getId());
    EXPECT_EQ(0, usersRow(5)->getStatus());
    EXPECT_NE(std::string::npos, logText().find("user is skipped: x7"));
}

TEST_F(LoginUserTest, LoginFailures) {
    seedAccount(2, false);
    const struct {
        const char* label;
        std::function<void(QmsyTest::FakeGroupware&)> arrange;
        const char* loginId;
        const char* password;
        std::string expected;  // a prefix of the message
    } cases[] = {
        {"wrong password", {}, "taro", "nope", sjis("認証に失敗しました。")},
        {"unknown login id", {}, "nobody", "x", sjis("認証に失敗しました。")},
        {"id no number", [](auto& g) { g.authenticatedId = "12x"; }, "taro", "taro-pass",
         sjis("システムエラー : ") + "bad lexical cast"},
        {"id out of range", [](auto& g) { g.authenticatedId = "99999999999"; }, "taro", "taro-pass",
         sjis("システムエラー : ")},
        {"user information", [](auto& g) { g.userInfoFailure = "info failed"; }, "taro",
         "taro-pass", "info failed"},
        {"all users", [](auto& g) { g.allUsersFailure = "listing failed"; }, "admin", "admin-pass",
         "listing failed"},
    };
    for (const auto& c : cases) {
        // The fake's optional failure switches are cleared before each case, so only that case's
        // arrangement applies.
        groupware_.authenticatedId.reset();
        groupware_.userInfoFailure.reset();
        groupware_.allUsersFailure.reset();
        if (c.arrange) {
            c.arrange(groupware_);
        }
        const std::string message = loginFailure(c.loginId, c.password);
        // find returning 0 means the message starts with the expected prefix.
        EXPECT_EQ(0u, message.find(c.expected)) << c.label << ": " << message;
    }
    EXPECT_NE(std::string::npos, logText().find("obtained data in api is incorrect. : "));
    // After every failed case, the seeded account row of user 2 still holds its seeded login id,
    // "user2".
    EXPECT_EQ("user2", userService().findHalvernsUser(usersRow(2)->getId())->getLoginId())
        << "no failed login stored the account";
}

TEST_F(LoginUserTest, SessionIsLoadedByItsCookie) {
    const std::string cookie = seedAccount(2, false);
    QmsyTest::ScopedCgiEnv env(
        {{"REQUEST_METHOD", "GET"}, {"HTTP_COOKIE", "x=1; sync_session=" + cookie + " "}});
    Qmsy::CGI::CgiRequest request;
    std::istringstream none;
    request.parse(none);
    LoginUser user;
    user.loadSession(request);
    EXPECT_FALSE(user.isAdmin());
    EXPECT_EQ(2, user.getHvUserId());
    EXPECT_EQ("user2", user.getLoginId());
    // The login id and password come from the row that seedAccount stored, not from the groupware.
    EXPECT_EQ("secret", user.getPassword());
    EXPECT_FALSE(user.hasSessionValue("groupInfo"));
    // A key absent from the session throws std::out_of_range rather than returning an empty value.
    EXPECT_THROW(user.getSessionValue("groupInfo"), std::out_of_range);
    EXPECT_EQ(std::string::npos, logText().find(cookie)) << "the session id is never logged";
}

// The message that loadSession throws for the cookie header `cookies`; "" when it loads.
std::string loadFailure(const std::string& cookies) {
    // Parses a GET request with only a cookie header and tries loadSession. On failure the user
    // must not be reported as administrator.
    QmsyTest::ScopedCgiEnv env({{"REQUEST_METHOD", "GET"}, {"HTTP_COOKIE", cookies}});
    Qmsy::CGI::CgiRequest request;
    std::istringstream none;
    request.parse(none);
    LoginUser user;
    try {
        user.loadSession(request);
    } catch (const Qmsy::Exception& e) {
        EXPECT_FALSE(user.isAdmin());
        return e.message();
    }
    return "";
}

TEST_F(LoginUserTest, EmptyOrBlankSessionCookieAnswersTheOptionMenuText) {
    const std::string option =
        sjis("認証に失敗しました。オプションメニュー経由で再度遷移してください。");
    // An empty value and a value of spaces before another cookie are both refused with the
    // option-menu text.
    EXPECT_EQ(option, loadFailure("sync_session="));
    EXPECT_EQ(option, loadFailure("sync_session=   ; x=1"));
    EXPECT_NE(std::string::npos, logText().find("User have empty session cookie."));
}

// A session lasts SESSION_LIFETIME_MINUTES (480 by default) from its login, by the store's
// clock; one without a login time has expired.
TEST_F(LoginUserTest, SessionsExpireAfterTheirLifetime) {
    const std::string option =
        sjis("認証に失敗しました。オプションメニュー経由で再度遷移してください。");
    // The store's clock counts milliseconds. The login time is kept in seconds, so start / 1000 is
    // stored.
    const int64_t start = 1'700'000'000'000;
    int64_t now = start;
    clock_.set([&now] { return now; });
    LoginUser admin;
    admin.login("admin", "admin-pass");
    const std::string cookie = "sync_session=" + admin.getSessionId();
    EXPECT_EQ(std::to_string(start / 1000), admin.getSessionValue(LoginUser::LOGIN_TIME_KEY));

    // Ages are seconds after the login. A session loads at exactly its lifetime and fails one
    // second later; for example, 5 minutes gives 300 loading and 301 failing. Settings of 0 or
    // "later" fall back to 480 minutes, and a login time after now fails.
    const struct {
        const char* settings;
        int64_t age;  // seconds since the login
        bool loads;
    } cases[] = {
        {"", 0, true},
        {"", 480 * 60, true},
        {"", 480 * 60 + 1, false},
        {"SESSION_LIFETIME_MINUTES=5\n", 5 * 60, true},
        {"SESSION_LIFETIME_MINUTES=5\n", 5 * 60 + 1, false},
        {"SESSION_LIFETIME_MINUTES=0\n", 480 * 60, true},
        {"SESSION_LIFETIME_MINUTES=later\n", 480 * 60 + 1, false},
        {"", -1, false},  // a login time after now
    };
    for (const auto& c : cases) {
        writeSettings(c.settings);
        // The clock is moved forward by the age in milliseconds before each load.
        now = start + c.age * 1000;
        EXPECT_EQ(c.loads ? "" : option, loadFailure(cookie)) << c.settings << c.age;
    }
    EXPECT_NE(std::string::npos, logText().find("User's session has expired."));
    // Each bad setting is logged exactly once over all the cases.
    EXPECT_EQ(1, countLogLines("bad param(KEY_SESSION_LIFETIME_MINUTES): 0 below 1"));
    EXPECT_EQ(1, countLogLines("bad param(KEY_SESSION_LIFETIME_MINUTES): later not a number"));

    // A session row from before login times were kept.
    now = start;
    auto session = sessionService().findBySessionId(admin.getSessionId());
    Qmsy::DB::Session::Contents contents = session->getContents();
    // Removing the login time from the stored contents turns the session into one without a login
    // time, which is refused even at age zero.
    contents.erase(LoginUser::LOGIN_TIME_KEY);
    session->setContents(contents);
    sessionService().saveSession(*session);
    EXPECT_EQ(option, loadFailure(cookie));
}

TEST_F(LoginUserTest, CheckSessionAndLogout) {
    LoginUser admin;
    admin.login("admin", "admin-pass");
    const std::string cookie = admin.getSessionId();
    {
        QmsyTest::ScopedCgiEnv env(
            {{"REQUEST_METHOD", "GET"}, {"HTTP_COOKIE", "sync_session=" + cookie}});
        Qmsy::CGI::CgiRequest request;
        std::istringstream none;
        request.parse(none);
        LoginUser check;
        // checkSession succeeds while the groupware accepts the stored password. After the
        // groupware's password changes, it fails.
        EXPECT_TRUE(check.checkSession(request));
        groupware_.accounts[0].password = "changed";
        EXPECT_FALSE(check.checkSession(request));
        check.logout();
    }
    // logout removes the session row, so its cookie finds no row afterwards.
    EXPECT_EQ(0, sessionService().findBySessionId(cookie)->getId());
}

// A login answers "303 See Other" to the start page with the cookie and nothing else: the
// browser loads the start page with the cookie, and the address with the password or the
// login's POST never becomes a page of its history.
TEST_F(LoginUserTest, LoginRequestsAreSentOnToTheStartPages) {
    const std::string menu =
        request({{"REQUEST_METHOD", "GET"}, {"QUERY_STRING", loginQuery("admin", "admin-pass")}});
    const std::string cookie = cookieOf(menu);
    EXPECT_EQ(36u, cookie.size());
    // The whole answer is headers only. The cookie is HttpOnly with SameSite=Lax, and the status
    // is 303 to the administrator's menu page am with an empty body.
    EXPECT_EQ(
        "Referrer-Policy: no-referrer\nCache-Control: no-store\n"
        "Set-Cookie: sync_session=" +
            cookie +
            "; HttpOnly; SameSite=Lax\n"
            "Status: 303 See Other\nLocation: zezoda.did?page=am\n"
            "Content-Type: text/html; charset=Shift_JIS\n\n\n",
        menu);

    // The form's POST, over HTTPS; the user is sent on to "cs".
    const std::string body = loginQuery("taro", "taro-pass");
    // With HTTPS on, the cookie also gets Secure, and a user who is not administrator is sent to
    // page cs.
    const std::string user = request({{"REQUEST_METHOD", "POST"},
                                      {"CONTENT_LENGTH", std::to_string(body.size())},
                                      {"HTTPS", "on"}},
                                     body);
    const std::string userCookie = cookieOf(user);
    EXPECT_EQ(
        "Referrer-Policy: no-referrer\nCache-Control: no-store\n"
        "Set-Cookie: sync_session=" +
            userCookie +
            "; HttpOnly; SameSite=Lax; Secure\n"
            "Status: 303 See Other\nLocation: zezoda.did?page=cs\n"
            "Content-Type: text/html; charset=Shift_JIS\n\n\n",
        user);
    // The login request itself runs no page; the browser loads cs on its next request.
    EXPECT_EQ(std::string::npos, logText().find("page: cs")) << "no page ran for the login";

    // The administrator's cookie opens the menu the login named; a request without a page too.
    for (const char* query : {"page=am", ""}) {
        // Both a request naming am and one with no query open the administrator's menu, which
        // links to the user list aul, without setting a new cookie.
        const std::string again = request({{"REQUEST_METHOD", "GET"},
                                           {"QUERY_STRING", query},
                                           {"HTTP_COOKIE", "sync_session=" + cookie}});
        EXPECT_EQ(std::string::npos, again.find("Set-Cookie"));
        EXPECT_NE(std::string::npos, again.find("zezoda.did?page=aul")) << query;
    }

    // A refused login by the form keeps its message and sets no cookie.
    const std::string wrong = loginQuery("admin", "wrong");
    const std::string posted = request(
        {{"REQUEST_METHOD", "POST"}, {"CONTENT_LENGTH", std::to_string(wrong.size())}}, wrong);
    // A refused form POST answers the message page directly, with no cookie and no redirect.
    EXPECT_EQ(std::string::npos, posted.find("Set-Cookie"));
    EXPECT_EQ(std::string::npos, posted.find("Location"));
    EXPECT_NE(std::string::npos, posted.find(sjis("認証に失敗しました。"))) << posted;
    // By link it is sent on, without a session, to an address without login id and password
    // that shows it, carried by a cookie of its own, which names the refusal's text.
    const std::string refusal = "sync_login_refusal=authentication-failed";
    // A refused link login redirects to lr and carries the refusal as a key in a cookie of its
    // own, not in the address.
    EXPECT_EQ("Referrer-Policy: no-referrer\nCache-Control: no-store\nSet-Cookie: " + refusal +
                  "; HttpOnly; SameSite=Lax\n"
                  "Status: 303 See Other\nLocation: zezoda.did?page=lr\n"
                  "Content-Type: text/html; charset=Shift_JIS\n\n\n",
              request({{"REQUEST_METHOD", "GET"}, {"QUERY_STRING", wrong}}));
    const std::string shown =
        request({{"REQUEST_METHOD", "GET"}, {"QUERY_STRING", "page=lr"}, {"HTTP_COOKIE", refusal}});
    // Page lr, given that key, shows exactly the page the form POST got.
    EXPECT_EQ(posted, shown);
    // A cookie that names none of the console's refusals sends the person back through the
    // option menu: a text of its own (as the console once wrote it, in hexadecimal), a key in
    // other letters, a key with more after it.
    const std::string planted = sjis("至急 0120-000-000 へ電話してください");
    // Cases: no cookie, an empty key, an unknown key, hex-encoded text, the key in other letter
    // case, and the key with a trailing dot. Each must fall back to the option-menu text.
    for (const std::string& cookie :
         {std::string(), std::string("sync_login_refusal="), std::string("sync_login_refusal=zz"),
          "sync_login_refusal=" +
              Qmsy::lowerHex(reinterpret_cast<const uint8_t*>(planted.data()), planted.size()),
          std::string("sync_login_refusal=Authentication-Failed"),
          std::string("sync_login_refusal=authentication-failed.")}) {
        const std::string answer = request(
            {{"REQUEST_METHOD", "GET"}, {"QUERY_STRING", "page=lr"}, {"HTTP_COOKIE", cookie}});
        EXPECT_NE(
            std::string::npos,
            answer.find(sjis("認証に失敗しました。オプションメニュー経由で再度遷移してください。")))
            << cookie;
        // The text carried in the cookie is never shown on the page.
        EXPECT_EQ(std::string::npos, answer.find(planted)) << cookie;
    }
    // A login that succeeds ends the refusal cookie the browser sends.
    const std::string again = request({{"REQUEST_METHOD", "GET"},
                                       {"QUERY_STRING", loginQuery("admin", "admin-pass")},
                                       {"HTTP_COOKIE", refusal}});
    EXPECT_EQ(36u, cookieOf(again).size());
    // A successful login clears the refusal cookie with Max-Age=0 alongside the new session
    // cookie.
    EXPECT_NE(std::string::npos,
              again.find("\nSet-Cookie: sync_login_refusal=; Max-Age=0; HttpOnly; SameSite=Lax\n"))
        << again;
    // The first login, sent without a refusal cookie, clears none.
    EXPECT_EQ(std::string::npos, menu.find("sync_login_refusal")) << "nor without one";
}

// A refused login says that the person at the browser may have changed: whatever way it
// came, it drops the session cookie the request presented, whoever's it is, so that the browser
// asks for a login on its next page. The session row stays with its contents, as the user's
// next login finds them. The page "lr" then shows the refusal the cookie names; a refusal of
// the groupware's own text shows the general one.
TEST_F(LoginUserTest, ARefusedLoginDropsTheCookieItPresentedAndKeepsTheSession) {
    LoginUser admin;
    admin.login("admin", "admin-pass");
    const std::string failed = sjis("認証に失敗しました。");
    const std::string idMissing = sjis("Halvern&#39;s Tamber でログインIDを指定してください");
    const struct {
        const char* label;
        const char* method;
        std::string fields;
        std::string shown;  // by link: the text of "lr" (as HTML); else: a part of the answer
        bool infoFails = false;
    } cases[] = {
        {"link, another account's wrong password", "GET", loginQuery("hanako", "wrong"), failed},
        {"link, the same account's wrong password", "GET", loginQuery("taro", "wrong"), failed},
        {"link, no login id", "GET", "page=login&pass=x", idMissing},
        {"link without parameters", "GET", "page=login", idMissing},
        {"link, a failing groupware", "GET", loginQuery("hanako", ""),
         sjis("システムエラーが発生しました。時間を置いて再度お試しください。"), true},
        {"form", "POST", loginQuery("hanako", "wrong"), failed},
        {"form, a failing groupware", "POST", loginQuery("hanako", ""), "info failed", true},
        {"link asking for JSON", "GET", loginQuery("hanako", "wrong") + "&type=json",
         "{\"status\":\"error\",\"message\":\"" + failed + "\"}"},
    };
    int32_t rowId = 0;
    for (const auto& c : cases) {
        // Each case starts from a fresh login of taro whose row holds the case's label, so the
        // row's survival can be checked per case.
        LoginUser taro;
        taro.login("taro", "taro-pass");
        taro.setSessionValue("groupInfo", c.label);
        taro.saveSession();
        rowId = sessionService().findBySessionId(taro.getSessionId())->getId();
        const std::string cookie = "sync_session=" + taro.getSessionId();
        // The fake's user-information failure is turned on only for this one request and reset
        // right after it.
        if (c.infoFails) {
            groupware_.userInfoFailure = "info failed";
        }
        Env env = {{"REQUEST_METHOD", c.method}, {"HTTP_COOKIE", "x=1; " + cookie}};
        if (std::string(c.method) == "GET") {
            env["QUERY_STRING"] = c.fields;
        } else {
            env["CONTENT_LENGTH"] = std::to_string(c.fields.size());
        }
        // GET cases carry the fields in the query string; POST cases send them as the body with
        // their length.
        const std::string answer = request(env, c.method == std::string("POST") ? c.fields : "");
        groupware_.userInfoFailure.reset();
        // Every refused login presented with taro's cookie clears it with Max-Age=0, whatever
        // account it tried.
        EXPECT_NE(std::string::npos,
                  answer.find("\nSet-Cookie: sync_session=; Max-Age=0; HttpOnly; SameSite=Lax\n"))
            << c.label << "\n"
            << answer;
        const auto kept = sessionService().findBySessionId(taro.getSessionId());
        EXPECT_EQ(rowId, kept->getId()) << c.label;
        EXPECT_EQ(c.label, kept->getContent("groupInfo")) << c.label;
        std::smatch refusal;
        // Where the answer sets a refusal cookie, the shown text is checked on page lr under that
        // cookie. Otherwise it is checked in the answer itself.
        if (std::regex_search(answer, refusal,
                              std::regex("Set-Cookie: (sync_login_refusal=[^;]*)"))) {
            const std::string shown = request({{"REQUEST_METHOD", "GET"},
                                               {"QUERY_STRING", "page=lr"},
                                               {"HTTP_COOKIE", refusal[1]}});
            EXPECT_NE(std::string::npos, shown.find("id=\"message\">" + c.shown + "</p>"))
                << c.label << "\n"
                << shown;
        } else {
            EXPECT_NE(std::string::npos, answer.find(c.shown)) << c.label << "\n" << answer;
        }
    }
    // Only the presented cookie is dropped; the administrator's earlier session still has its row.
    EXPECT_NE(0, sessionService().findBySessionId(admin.getSessionId())->getId())
        << "the sessions of other browsers stay";
    EXPECT_NE(std::string::npos,
              logText().find("session cookie of the browser dropped by a refused login."));
    // The user's next login finds the row and its contents.
    LoginUser again;
    again.login("taro", "taro-pass");
    const auto row = sessionService().findBySessionId(again.getSessionId());
    EXPECT_EQ(rowId, row->getId());
    // The last case's label is still stored, so taro's next login reuses the row the refusals
    // kept.
    EXPECT_EQ("link asking for JSON", row->getContent("groupInfo"));
    // A refused login without a session drops no cookie.
    EXPECT_EQ(std::string::npos,
              request({{"REQUEST_METHOD", "GET"}, {"QUERY_STRING", loginQuery("taro", "wrong")}})
                  .find("sync_session"));
}

TEST_F(LoginUserTest, EmptyPasswordGoesToTheGroupware) {
    LoginUser admin;
    admin.login("admin", "admin-pass");
    // The field pass is present but empty.
    const std::string body = "page=login&uid=hanako&pass=";
    const std::string answer = request(
        {{"REQUEST_METHOD", "POST"}, {"CONTENT_LENGTH", std::to_string(body.size())}}, body);
    EXPECT_EQ(36u, cookieOf(answer).size());
    // The empty password reaches the groupware as the last password it saw, and the login succeeds
    // with a session cookie.
    EXPECT_EQ("", groupware_.passwordsSeen.back());
}

}  // namespace
