// The console program run as a child process with the environment and standard input of
// one request, as a web server runs it.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <regex>

#include "console/CgiRequest.h"
#include "console/FormToken.h"
#include "console/LoginUser.h"
#include "console/PageOutput.h"
#include "console/pages/Error.h"
#include "remote/RemoteEntry.h"
#include "store/ServiceManager.h"
#include "store/Session.h"
#include "store/SessionService.h"
#include "tests/console/CgiProcess.h"
#include "tests/console/ConsoleFixture.h"

namespace {

using QmsyTest::CgiResult;
using QmsyTest::sjis;
using Env = std::map<std::string, std::string>;

// Every answer begins with them.
const std::string FIXED_HEADERS = "Referrer-Policy: no-referrer\nCache-Control: no-store\n";
const std::string HTML_HEADER = FIXED_HEADERS + "Content-Type: text/html; charset=Shift_JIS\n";

class CgiRunTest : public QmsyTest::ConsoleTest {
  protected:
    std::string program() const { return root_.file("zezoda.did"); }

    CgiResult run(const Env& env, const std::string& input = "") {
        CgiResult result = QmsyTest::runCgi(program(), env, input);
        EXPECT_EQ(0, result.status) << result.errors;
        EXPECT_EQ("", result.errors);
        return result;
    }

    // The exact answer of the error page with `message`, rendered in this process from the
    // same templates.
    std::string errorAnswer(const std::string& message, const std::string& headers = "") {
        Qmsy::CGI::Page::Error page;
        page.setMessage(message);
        page.render();
        return FIXED_HEADERS + headers + page.getHeader() + "\n\n" + page.getBody() + "\n";
    }
    // The same for a logged-in user's request: with the button back to the page `backPage`
    // (the start page, or a refused form's page loaded afresh) and `otherParams`, through the
    // browser's history with `history`.
    std::string errorAnswerOfUser(const std::string& message, const std::string& backPage,
                                  bool history = false, const std::string& otherParams = "") {
        Qmsy::CGI::Page::Error page;
        page.setMessage(message);
        page.setWayBack(backPage, history, otherParams);
        page.render();
        return FIXED_HEADERS + page.getHeader() + "\n\n" + page.getBody() + "\n";
    }

    std::string cookieOf(const std::string& sessionId) { return "sync_session=" + sessionId; }

    // The exact answer "303 See Other" to a refused login by link: to the page that shows
    // refusals, with the refusal cookie and no other.
    static bool isRefusalRedirect(const std::string& output) {
        static const std::regex answer(
            "Referrer-Policy: no-referrer\nCache-Control: no-store\n"
            "Set-Cookie: sync_login_refusal=[a-z-]+; HttpOnly; SameSite=Lax\n"
            "Status: 303 See Other\nLocation: zezoda\\.did\\?page=lr\n"
            "Content-Type: text/html; charset=Shift_JIS\n\n\n");
        return std::regex_match(output, answer);
    }
    // What the browser shows after the answer `refused`: the page of its Location, asked for
    // with the cookie it set.
    std::string refusalShown(const CgiResult& refused) {
        EXPECT_TRUE(isRefusalRedirect(refused.output)) << refused.output;
        std::smatch cookie;
        std::regex_search(refused.output, cookie, std::regex("Set-Cookie: ([^;]*);"));
        return run({{"REQUEST_METHOD", "GET"},
                    {"QUERY_STRING", "page=lr"},
                    {"HTTP_COOKIE", cookie.empty() ? std::string() : cookie[1].str()}})
            .output;
    }

    // Gives the session `sessionId` the form token FORM_TOKEN, which its POSTs carry with the
    // account of their user (FORM_FIELDS for the administrator, groupware user 1).
    static void giveFormToken(const std::string& sessionId) {
        auto& sessions = Qmsy::Service::ServiceManager::getInstance().getSessionService();
        auto session = sessions.findBySessionId(sessionId);
        session->setContent(Qmsy::CGI::FormToken::SESSION_KEY, FORM_TOKEN);
        sessions.saveSession(*session);
    }

    static constexpr char FORM_TOKEN[] = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";
    static constexpr char FORM_FIELDS[] = "ftoken=0f1e2d3c4b5a69788796a5b4c3d2e1f0&account=1";
};

TEST_F(CgiRunTest, NoSessionAnswersTheErrorPageExactly) {
    const std::string message =
        sjis("認証に失敗しました。オプションメニュー経由で再度遷移してください。");
    const CgiResult result = run({{"REQUEST_METHOD", "GET"}, {"QUERY_STRING", "page=am"}});
    EXPECT_EQ(errorAnswer(message), result.output);
    EXPECT_EQ(0u, result.output.find(HTML_HEADER + "\n<!DOCTYPE html>"));
    EXPECT_NE(std::string::npos, result.output.find(message));
    EXPECT_EQ(std::string::npos, result.output.find("page=")) << "the error page has no button";
    const std::string log = logText();
    EXPECT_NE(std::string::npos, log.find("User don't have session cookie."));
    EXPECT_NE(std::string::npos, log.find("page error: " + message));
    EXPECT_NE(std::string::npos, log.find("basePath: " + root_.path()));
}

TEST_F(CgiRunTest, SessionFailuresTable) {
    const std::string option =
        sjis("認証に失敗しました。オプションメニュー経由で再度遷移してください。");
    // A session whose user has no stored account.
    Qmsy::DB::Session orphan;
    orphan.setUsersId(77);
    orphan.generateSessionId();
    orphan.setContent(Qmsy::CGI::LoginUser::LOGIN_TIME_KEY, std::to_string(std::time(nullptr)));
    Qmsy::Service::ServiceManager::getInstance().getSessionService().saveSession(orphan);

    const struct {
        const char* cookie;  // nullptr: no cookie header
        std::string message;
        const char* logLine;
    } cases[] = {
        {nullptr, option, "User don't have session cookie."},
        {"other=1", option, "User don't have session cookie."},
        {"sync_session=0000-no-such-session", option, "User have invalid session cookie."},
        {"sync_session=", option, "User have empty session cookie."},
        {"sync_session= ", option, "User have empty session cookie."},
    };
    for (const auto& c : cases) {
        Env env = {{"REQUEST_METHOD", "GET"}, {"QUERY_STRING", "page=am"}};
        if (c.cookie != nullptr) {
            env["HTTP_COOKIE"] = c.cookie;
        }
        EXPECT_EQ(errorAnswer(c.message), run(env).output) << (c.cookie ? c.cookie : "(none)");
        EXPECT_NE(std::string::npos, logText().find(c.logLine)) << c.logLine;
    }
    const CgiResult noAccount =
        run({{"REQUEST_METHOD", "GET"}, {"HTTP_COOKIE", cookieOf(orphan.getSessionId())}});
    EXPECT_EQ(errorAnswer(option), noAccount.output);
    EXPECT_NE(std::string::npos, logText().find("No halvern's cache."));

    // An administrator's session from nine hours ago has expired.
    const std::string expired = seedAccount(1, true);
    auto& sessions = Qmsy::Service::ServiceManager::getInstance().getSessionService();
    auto session = sessions.findBySessionId(expired);
    session->setContent(Qmsy::CGI::LoginUser::LOGIN_TIME_KEY,
                        std::to_string(std::time(nullptr) - 9 * 3600));
    sessions.saveSession(*session);
    EXPECT_EQ(errorAnswer(option),
              run({{"REQUEST_METHOD", "GET"}, {"HTTP_COOKIE", cookieOf(expired)}}).output);
    EXPECT_NE(std::string::npos, logText().find("User's session has expired."));
}

TEST_F(CgiRunTest, PagesByCodeAndRight) {
    const std::string admin = cookieOf(seedAccount(1, true));
    const std::string user = cookieOf(seedAccount(2, false));
    const std::string noContent = sjis("表示できるコンテンツがありません。");
    const std::string notAdmin = sjis("管理者でなければ表示できません。");
    // A refusal leads back to the start page: the administrator's menu, the user's settings.
    const struct {
        std::string cookie;
        const char* query;
        std::string message;  // empty: the menu
        const char* startPage;
    } cases[] = {
        {admin, "page=am", "", ""},           {admin, "", "", ""},
        {admin, "page=am&page_no=3", "", ""}, {admin, "page=xyz", noContent, "am"},
        {admin, "page=AM", noContent, "am"},  {user, "page=am", notAdmin, "cs"},
        {user, "page=xyz", noContent, "cs"},
    };
    for (const auto& c : cases) {
        const CgiResult result =
            run({{"REQUEST_METHOD", "GET"}, {"QUERY_STRING", c.query}, {"HTTP_COOKIE", c.cookie}});
        if (c.message.empty()) {
            EXPECT_EQ(0u, result.output.find(HTML_HEADER + "\n")) << c.query;
            EXPECT_NE(std::string::npos, result.output.find("zezoda.did?page=aul")) << c.query;
        } else {
            EXPECT_EQ(errorAnswerOfUser(c.message, c.startPage), result.output) << c.query;
        }
    }
    // A user lands on "cs". Without a groupware here the session of the login is lost: its
    // error view sends the person back through the option menu and offers no way into the
    // console, whose pages would fail the same way.
    const CgiResult landing = run({{"REQUEST_METHOD", "GET"}, {"HTTP_COOKIE", user}});
    EXPECT_NE(std::string::npos,
              landing.output.find(
                  sjis("認証に失敗しました。オプションメニュー経由で再度遷移してください。")))
        << landing.output;
    EXPECT_EQ(std::string::npos, landing.output.find("id=\"back\"")) << landing.output;
    const std::string log = logText();
    EXPECT_NE(std::string::npos, log.find("page is unknown."));
    EXPECT_NE(std::string::npos, log.find("Don't have permission to view page."));
    EXPECT_NE(std::string::npos, log.find("page: cs"));
}

// A menu request opens the settings file once and leaves the stored password unread: with a
// file the INI reader refuses as a whole (which gives no password key), the menu still
// answers.
TEST_F(CgiRunTest, AMenuRequestReadsTheSettingsOnceAndDeciphersNoPassword) {
    const std::string admin = cookieOf(seedAccount(1, true));
    const Env menu = {
        {"REQUEST_METHOD", "GET"}, {"QUERY_STRING", "page=am"}, {"HTTP_COOKIE", admin}};
    const std::string ini = root_.file("qmsy/bin/qmsy.ini");
    const struct {
        const char* label;
        std::string settings;
    } cases[] = {
        {"a sound file", "SESSION_LIFETIME_MINUTES=60\n"},
        {"a file the reader refuses", "SESSION_LIFETIME_MINUTES=60\nA=1\nA=2\n"},
    };
    for (const auto& c : cases) {
        writeSettings(c.settings);
        const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_LE(0, watch);
        // Closes are watched too: the same event twice in a row would be reported once.
        ASSERT_LE(0, inotify_add_watch(watch, ini.c_str(), IN_OPEN | IN_CLOSE_NOWRITE));
        const CgiResult result = run(menu);
        int opens = 0;
        alignas(inotify_event) char events[4096];
        for (ssize_t got; (got = ::read(watch, events, sizeof events)) > 0;) {
            for (char* at = events; at < events + got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                opens += (event->mask & IN_OPEN) != 0 ? 1 : 0;
                at += sizeof(inotify_event) + event->len;
            }
        }
        ::close(watch);
        EXPECT_EQ(1, opens) << c.label;
        EXPECT_EQ(0u, result.output.find(HTML_HEADER + "\n")) << c.label << result.output;
        EXPECT_NE(std::string::npos, result.output.find("zezoda.did?page=aul")) << c.label;
    }
}

TEST_F(CgiRunTest, MethodsAndBodies) {
    const std::string session = seedAccount(1, true);
    giveFormToken(session);
    const std::string admin = cookieOf(session);
    const std::string noContent = sjis("表示できるコンテンツがありません。");
    const std::string refused = sjis("不正なリクエストです。ページを開き直してください。");
    const std::string token = std::string(FORM_FIELDS) + "&";
    const std::string menu;  // the expected answer is the menu
    const struct {
        Env env;
        std::string input;
        std::string message;
    } cases[] = {
        // A POST's query string is not read: no page, so the administrator's start page.
        {{{"REQUEST_METHOD", "POST"}, {"QUERY_STRING", "page=xyz"}, {"CONTENT_LENGTH", "57"}},
         token + "other=1",
         menu},
        {{{"REQUEST_METHOD", "POST"}, {"CONTENT_LENGTH", "58"}}, token + "page=xyz", noContent},
        {{{"REQUEST_METHOD", "POST"}, {"CONTENT_LENGTH", "70"}}, token + "page=xyz", noContent},
        // A body cut short by its length loses the page; one not read at all carries no form
        // token, so the POST is refused.
        {{{"REQUEST_METHOD", "POST"}, {"CONTENT_LENGTH", "51"}}, token + "page=xyz", menu},
        {{{"REQUEST_METHOD", "POST"}}, token + "page=xyz", refused},
        {{{"REQUEST_METHOD", "POST"}, {"CONTENT_LENGTH", "many"}}, token + "page=xyz", refused},
        {{{"REQUEST_METHOD", "HEAD"}, {"QUERY_STRING", "page=xyz"}}, "", menu},
        {{{"QUERY_STRING", "page=xyz"}}, "", menu},
        // A GET's body is not read.
        {{{"REQUEST_METHOD", "GET"}, {"CONTENT_LENGTH", "8"}}, "page=xyz", menu},
    };
    for (const auto& c : cases) {
        Env env = c.env;
        env["HTTP_COOKIE"] = admin;
        const CgiResult result = run(env, c.input);
        if (c.message.empty()) {
            EXPECT_NE(std::string::npos, result.output.find("zezoda.did?page=aul")) << c.input;
        } else {
            // A refused form's way back loads a page afresh (the start page for a page that
            // is none); any other refused POST's goes back to the form in the history.
            EXPECT_EQ(errorAnswerOfUser(c.message, "am", c.message != refused), result.output)
                << c.input;
        }
    }
}

// A script that asked for JSON reads every failure as the JSON error object.
TEST_F(CgiRunTest, RequestsForJsonGetTheJsonErrorObject) {
    const std::string session = seedAccount(1, true);
    giveFormToken(session);
    const std::string admin = cookieOf(session);
    const std::string jsonHeader =
        FIXED_HEADERS + "Content-Type: application/json; charset=Shift-JIS\n\n";
    const auto jsonError = [&](const std::string& message) {
        return jsonHeader + "{\"status\":\"error\",\"message\":\"" + message + "\"}\n";
    };
    const std::string refused = sjis("不正なリクエストです。ページを開き直してください。");
    const std::string noSession =
        sjis("認証に失敗しました。オプションメニュー経由で再度遷移してください。");
    const struct {
        Env env;
        std::string input;
        std::string answer;
    } cases[] = {
        {{{"REQUEST_METHOD", "POST"}, {"CONTENT_LENGTH", "29"}, {"HTTP_COOKIE", admin}},
         "page=aul&type=json&status_2=1",
         jsonError(refused)},
        {{{"REQUEST_METHOD", "GET"}, {"QUERY_STRING", "page=aul&type=json"}},
         "",
         jsonError(noSession)},
        {{{"REQUEST_METHOD", "GET"},
          {"QUERY_STRING", "page=xyz&type=json"},
          {"HTTP_COOKIE", admin}},
         "",
         jsonError(sjis("表示できるコンテンツがありません。"))},
        // Only "json" in the request's own parameters asks for it.
        {{{"REQUEST_METHOD", "GET"}, {"QUERY_STRING", "page=aul&type=JSON"}},
         "",
         errorAnswer(noSession)},
        {{{"REQUEST_METHOD", "POST"},
          {"QUERY_STRING", "type=json"},
          {"CONTENT_LENGTH", "8"},
          {"HTTP_COOKIE", admin}},
         "page=aul",
         errorAnswerOfUser(refused, "aul")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.answer, run(c.env, c.input).output) << c.input;
    }
}

TEST_F(CgiRunTest, StandardInputIsNotReadWithoutAPositiveLength) {
    const std::string admin = cookieOf(seedAccount(1, true));
    const std::string refused = sjis("不正なリクエストです。ページを開き直してください。");
    for (const char* length : {"", "0", "-12", "letters"}) {
        const CgiResult result = QmsyTest::runCgiWithSilentInput(
            program(),
            {{"REQUEST_METHOD", "POST"}, {"CONTENT_LENGTH", length}, {"HTTP_COOKIE", admin}}, 30);
        EXPECT_FALSE(result.timedOut) << length;
        EXPECT_EQ(errorAnswerOfUser(refused, "am"), result.output) << length;
    }
}

TEST_F(CgiRunTest, OversizedBodyIsRefusedUnread) {
    const std::string admin = cookieOf(seedAccount(1, true));
    ASSERT_EQ(1048576, Qmsy::CGI::CgiRequest::MAX_BODY_LENGTH);
    for (const char* length : {"1048577", "99999999999"}) {
        const CgiResult result = QmsyTest::runCgiWithSilentInput(
            program(),
            {{"REQUEST_METHOD", "POST"}, {"CONTENT_LENGTH", length}, {"HTTP_COOKIE", admin}}, 30);
        EXPECT_FALSE(result.timedOut) << length;
        EXPECT_EQ(errorAnswer(sjis("リクエストが大きすぎます。")), result.output) << length;
    }
}

TEST_F(CgiRunTest, LoginParametersThatAreMissing) {
    const std::string missing = sjis("ログイン情報が不足しています。");
    const std::string noId = sjis("Halvern's Tamber でログインIDを指定してください");
    const struct {
        Env env;
        std::string input;
        std::string message;
    } cases[] = {
        {{{"REQUEST_METHOD", "POST"}, {"CONTENT_LENGTH", "20"}}, "page=login&uid=taro", missing},
        {{{"REQUEST_METHOD", "POST"}, {"CONTENT_LENGTH", "25"}}, "page=login&uid=&pass=x", noId},
        {{{"REQUEST_METHOD", "POST"}, {"CONTENT_LENGTH", "17"}}, "page=login&pass=x", noId},
        // By link the refusal is shown on another address (below).
        {{{"REQUEST_METHOD", "GET"}, {"QUERY_STRING", "page=login&pass=x"}}, "", noId},
        {{{"REQUEST_METHOD", "GET"}, {"QUERY_STRING", "page=login&uid=taro"}}, "", missing},
        {{{"REQUEST_METHOD", "GET"}, {"QUERY_STRING", "page=login"}}, "", noId},
        {{{"REQUEST_METHOD", "GET"}, {"QUERY_STRING", "page=login&pass=x&type=json"}},
         "",
         Qmsy::CGI::jsonError(noId)},
    };
    for (const auto& c : cases) {
        const CgiResult result = run(c.env, c.input);
        const bool byLink = c.env.at("REQUEST_METHOD") == "GET";
        const bool json = c.message[0] == '{';
        if (byLink && !json) {
            EXPECT_EQ(errorAnswer(c.message), refusalShown(result)) << c.env.at("QUERY_STRING");
        } else if (json) {
            EXPECT_EQ(FIXED_HEADERS + "Content-Type: application/json; charset=Shift-JIS\n\n" +
                          c.message + "\n",
                      result.output);
        } else {
            EXPECT_EQ(errorAnswer(c.message), result.output) << c.input;
        }
        EXPECT_EQ(std::string::npos, result.output.find("sync_session"));
    }
    EXPECT_NE(std::string::npos, logText().find("Login params is invalid."));
}

TEST_F(CgiRunTest, ProgramWithoutDirectoryFindsItsOwnPath) {
    std::filesystem::copy_file(QmsyTest::consoleBinary(), program());
    std::filesystem::permissions(program(), std::filesystem::perms::owner_all);
    const CgiResult result =
        QmsyTest::runCgi("zezoda.did", {{"REQUEST_METHOD", "GET"}}, "", program());
    EXPECT_EQ(0, result.status);
    EXPECT_EQ(
        errorAnswer(sjis("認証に失敗しました。オプションメニュー経由で再度遷移してください。")),
        result.output);
    EXPECT_NE(std::string::npos, logText().find("cgiFilePath: " + program()));
}

TEST_F(CgiRunTest, LibraryFailuresAnswerTheFixedText) {
    // A groupware address of an unknown scheme: building the client fails in the HTTP library.
    writeSettings("HOST_URI=ftp://127.0.0.1/\n");
    const CgiResult result =
        run({{"REQUEST_METHOD", "GET"}, {"QUERY_STRING", "page=login&uid=admin&pass=pw"}});
    EXPECT_EQ(errorAnswer(sjis("システムエラーが発生しました。時間を置いて再度お試しください。")),
              refusalShown(result));
    EXPECT_NE(std::string::npos, logText().find("unexpected error: Null pointer"));
}

TEST_F(CgiRunTest, NetworkCodeIsLoadedOnFirstUse) {
    // The program itself needs no network or TLS library: they come with the module.
    const std::string needed = QmsyTest::runTool({"readelf", "-d", QmsyTest::consoleBinary()});
    for (const char* library : {"libPoco", "libssl", "libcrypto"}) {
        EXPECT_EQ(std::string::npos, needed.find(library)) << library << "\n" << needed;
    }
    // The dynamic loader names every object it loads.
    const Env trace = {{"LD_DEBUG", "files"}, {"REQUEST_METHOD", "GET"}};
    const std::string admin = cookieOf(seedAccount(1, true));
    Env menu = trace;
    menu["QUERY_STRING"] = "page=am";
    menu["HTTP_COOKIE"] = admin;
    const CgiResult local = QmsyTest::runCgi(program(), menu);
    EXPECT_NE(std::string::npos, local.output.find("zezoda.did?page=aul")) << local.output;
    EXPECT_EQ(std::string::npos, local.errors.find(Qmsy::Remote::MODULE_FILE)) << local.errors;
    EXPECT_EQ(std::string::npos, local.errors.find("libPoco")) << local.errors;

    // A login builds the groupware client, which is in the module (here it fails in the HTTP
    // library, which the module turns into the fixed text).
    writeSettings("HOST_URI=ftp://127.0.0.1/\n");
    Env login = trace;
    login["QUERY_STRING"] = "page=login&uid=admin&pass=pw";
    const CgiResult remote = QmsyTest::runCgi(program(), login);
    EXPECT_EQ(errorAnswer(sjis("システムエラーが発生しました。時間を置いて再度お試しください。")),
              refusalShown(remote));
    EXPECT_NE(std::string::npos, remote.errors.find(Qmsy::Remote::MODULE_FILE)) << remote.errors;
    EXPECT_NE(std::string::npos, remote.errors.find("libPocoNet")) << remote.errors;
}

TEST_F(CgiRunTest, ProgramWithoutItsModuleAnswersTheFixedText) {
    // A copy of the program with no module beside it: pages that reach no other system
    // answer, a login fails with the fixed text and the reason in the log.
    std::filesystem::copy_file(QmsyTest::consoleBinary(), program());
    std::filesystem::permissions(program(), std::filesystem::perms::owner_all);
    const std::string admin = cookieOf(seedAccount(1, true));
    const CgiResult menu = QmsyTest::runCgi(
        program(), {{"REQUEST_METHOD", "GET"}, {"QUERY_STRING", "page=am"}, {"HTTP_COOKIE", admin}},
        "", program());
    EXPECT_NE(std::string::npos, menu.output.find("zezoda.did?page=aul")) << menu.output;
    const CgiResult login = QmsyTest::runCgi(
        program(), {{"REQUEST_METHOD", "GET"}, {"QUERY_STRING", "page=login&uid=admin&pass=pw"}},
        "", program());
    EXPECT_EQ(errorAnswer(sjis("システムエラーが発生しました。時間を置いて再度お試しください。")),
              refusalShown(login));
    EXPECT_NE(std::string::npos,
              logText().find("unexpected error: the module " + root_.file("zezoda-remote.so") +
                             " cannot be loaded: "))
        << logText();
}

TEST_F(CgiRunTest, EchoedLogLinesGoToStandardError) {
    root_.write("qmsy/bin/qmsy.ini", "LOG_LEVEL=DEBUG\nFILE_PATH=./logger.log\nLOG_DISPLAY=true\n");
    const CgiResult result = QmsyTest::runCgi(program(), {{"REQUEST_METHOD", "GET"}});
    EXPECT_EQ(0, result.status);
    EXPECT_EQ(
        errorAnswer(sjis("認証に失敗しました。オプションメニュー経由で再度遷移してください。")),
        result.output);
    EXPECT_NE(std::string::npos, result.errors.find("User don't have session cookie."));
}

// A request can neither write a line of its own into the log nor fill it.
TEST_F(CgiRunTest, RequestValuesCannotForgeOrFloodTheLog) {
    const std::string forgedLine = "2024/01/01 00:00:00[E][zezoda.did] - forged";
    std::string query =
        "page=am%0A2024%2F01%2F01%2000%3A00%3A00%5BE%5D%5Bzezoda.did%5D%20-%20"
        "forged&" +
        std::string(5000, 'x');
    for (int i = 0; i < 5000; ++i) {
        query += "&junk" + std::to_string(i);
    }
    run({{"REQUEST_METHOD", "GET"}, {"QUERY_STRING", query}});
    const std::string log = logText();
    size_t lines = 0;
    for (size_t start = 0; start < log.size(); ++lines) {
        const size_t end = std::min(log.find('\n', start), log.size());
        const std::string line = log.substr(start, end - start);
        EXPECT_NE(0u, line.find("2024/01/01 00:00:00[E]")) << line;
        EXPECT_LT(line.size(), 1024u) << line.substr(0, 80);
        start = end + 1;
    }
    EXPECT_LT(lines, 100u);
    EXPECT_NE(std::string::npos, log.find("page: am\\n" + forgedLine + "\n"));
    size_t ignoredLines = 0;
    for (size_t at = log.find("ignore param: "); at != std::string::npos;
         at = log.find("ignore param: ", at + 1)) {
        ++ignoredLines;
    }
    EXPECT_EQ(4u, ignoredLines) << "three pieces and their count";
    EXPECT_NE(std::string::npos,
              log.find("ignore param: " + std::string(256, 'x') + "...(5000 bytes)\n"));
    EXPECT_NE(std::string::npos, log.find("ignore param: junk1\n"));
    EXPECT_NE(std::string::npos, log.find("ignore param: 5002 pieces in all\n"))
        << "the empty piece of the missing cookie header counts too";
}

TEST_F(CgiRunTest, CreatedFilesAreClosedToOtherAccounts) {
    std::filesystem::remove(root_.file("qmsy/bin/logger.log"));
    const mode_t previous = ::umask(0);  // the most open a web server could start it with
    run({{"REQUEST_METHOD", "GET"}, {"HTTP_COOKIE", cookieOf("no-such-session")}});
    ::umask(previous);
    const struct {
        const char* path;
        unsigned mode;
    } cases[] = {
        {"qmsy/data", 0750},
        {"qmsy/data/users", 0750},
        {"qmsy/data/users/session", 0640},
        {"qmsy/bin/logger.log", 0640},
    };
    for (const auto& c : cases) {
        struct stat status {};
        ASSERT_EQ(0, ::stat(root_.file(c.path).c_str(), &status)) << c.path;
        EXPECT_EQ(c.mode, status.st_mode & 07777u) << c.path;
    }
}

TEST_F(CgiRunTest, PageWithoutItsTemplateAnswersTheErrorText) {
    const std::string admin = cookieOf(seedAccount(1, true));
    const std::string unexpected =
        sjis("システムエラーが発生しました。時間を置いて再度お試しください。");
    // The menu's own template: the error page still has its templates.
    // (The template library reports the missing files on standard error.)
    const Env env = {
        {"REQUEST_METHOD", "GET"}, {"QUERY_STRING", "page=am"}, {"HTTP_COOKIE", admin}};
    std::filesystem::remove(root_.file("qmsy/page/revevu_am.tpl"));
    const CgiResult withoutContents = QmsyTest::runCgi(program(), env);
    EXPECT_EQ(0, withoutContents.status);
    EXPECT_EQ(errorAnswerOfUser(unexpected, "am"), withoutContents.output);
    // The frame: the error page falls back to the built-in one.
    std::filesystem::remove(root_.file("qmsy/page/revevu_html.tpl"));
    const CgiResult withoutFrame = QmsyTest::runCgi(program(), env);
    EXPECT_EQ(0, withoutFrame.status);
    EXPECT_EQ(0u, withoutFrame.output.find(HTML_HEADER + "\n<!DOCTYPE html>"));
    EXPECT_NE(std::string::npos, withoutFrame.output.find(unexpected));
    const std::string log = logText();
    EXPECT_NE(std::string::npos,
              log.find("page template cannot be expanded: revevu_html.tpl with revevu_am.tpl"));
    EXPECT_NE(std::string::npos, log.find("page error: " + unexpected));
}

TEST_F(CgiRunTest, BrokenTemplatesStillAnswer) {
    std::filesystem::remove_all(root_.file("qmsy/page"));
    const CgiResult result = QmsyTest::runCgi(program(), {{"REQUEST_METHOD", "GET"}});
    EXPECT_EQ(0, result.status);
    EXPECT_EQ(0u, result.output.find(HTML_HEADER + "\n<!DOCTYPE html>"));
    EXPECT_NE(std::string::npos,
              result.output.find(
                  sjis("認証に失敗しました。オプションメニュー経由で再度遷移してください。")));
}

}  // namespace
