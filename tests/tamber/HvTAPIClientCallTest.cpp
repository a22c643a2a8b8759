/*
 * Exercises HvTAPIClient's authenticate, callAPI and loadUserInfo against two kinds of server. The
 * first is a seeded groupware server started by useStandin, which logs each request and takes
 * faults, and it runs once per transport. The second is ScriptedHttpServer, which plays a fixed
 * list of steps for exchanges the first cannot produce. Tests compare the user's session fields,
 * the response's status and error text, the sequence of requests as command:status pairs, the
 * pauses taken, and the log lines, including that passwords and session values do not appear in
 * the log. The rules shown are these: a user without a token logs in first; a lost session gives
 * one new login and one resend; an absent or cut-off reply is sent once more without a login; and
 * other HTTP statuses are neither parsed nor retried.
 */
#include <Poco/Exception.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/SSLException.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <regex>

#include "client/tamber/HvTAPIClient.h"
#include "client/tamber/api/HvTAPIUserInfoRequest.h"
#include "client/tamber/api/HvTAPIUserInfoResponse.h"
#include "net/ReplyReader.h"
#include "runtime/Exception.h"
#include "runtime/Ms932.h"
#include "tests/support/DribblingServer.h"
#include "tests/support/ScriptedHttpServer.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/TrustedAuthority.h"
#include "tests/support/TunnelProxy.h"
#include "tests/tamber/TamberFixture.h"

using Qmsy::toMs932;

namespace {

using Qmsy::API::HvTAPIClient;
using Qmsy::API::HvTAPIUserInfoRequest;
using Qmsy::API::HvTAPIUserInfoResponse;
using Qmsy::Entity::HvTUser;
using QmsyTest::occurrences;
using QmsyTest::ScriptedHttpServer;

// Must match the admin password in seed(), and it is searched for in the log to prove it is never
// written there.
const char* const ADMIN_PASSWORD = "Admin-Pass-1";
// The user-information command, as it appears in the request log's cmd field and as the --cmd
// target of faults.
const char* const INFO = "constructmsetcmduserinfo";

// The tests expect admin to get groupware id "1" and taro id "2" from this seed.
std::string seed() {
    return std::string(R"({"users": [)") + R"({"login": "admin", "password": ")" + ADMIN_PASSWORD +
           R"(", "name": "管理 花子", "admin": true},)"
           R"({"login": "taro", "password": "Taro-Pass-1", "name": "山田 太郎"}]})";
}

// Only a login id and a password are set, with no rssid or token, so a callAPI with this user logs
// in before sending.
HvTUser account(const std::string& loginId, const std::string& password) {
    HvTUser user;
    user.setLoginId(loginId);
    user.setPassword(password);
    return user;
}

// "cmd:http" of each request the stand-in logged.
std::vector<std::string> exchanges(const std::vector<picojson::object>& log) {
    // The entries keep the order of the log, so the tests compare whole sequences such as
    // certify:200 followed by constructmsetcmduserinfo:403.
    std::vector<std::string> result;
    for (const auto& entry : log) {
        result.push_back(entry.at("cmd").to_str() + ":" + entry.at("http").to_str());
    }
    return result;
}

// The session cookie the stand-in received; empty without one.
std::string sessionCookie(const picojson::object& entry) {
    // std::map::at throws std::out_of_range if an entry has no cookies object.
    const picojson::object& cookies = entry.at("cookies").get<picojson::object>();
    const auto found = cookies.find("hvqSid");
    return found == cookies.end() ? std::string() : found->second.to_str();
}

// Parameterized on a bool transport through StandinClientTest, so each TEST_P below runs once per
// transport.
class HvTAPIClientCallTest : public QmsyTest::StandinClientTest {
  protected:
    // Sends the user-information request for groupware user 1 as `user`.
    HvTAPIUserInfoResponse askUserInfo(HvTAPIClient& client, HvTUser& user, int32_t wait = 0) {
        HvTAPIUserInfoRequest request;
        HvTAPIUserInfoResponse response;
        // The body is built from the rssid and token the user holds before the call. After a new
        // login, callAPI sends a rebuilt body instead of this one, as the later tests show.
        const std::string body = request.buildBody(user.getRssId(), user.getSToken(), "1");
        client.callAPI(user, request, response, body, wait);
        return response;
    }
    // The administrator, logged in; the request log and the pauses start empty after it.
    HvTUser loggedInAdmin(HvTAPIClient& client) {
        HvTUser admin = account("admin", ADMIN_PASSWORD);
        // authenticate returns false on success and true on failure, as the tests below show.
        EXPECT_FALSE(client.authenticate(admin));
        // Clearing after the login leaves only the call under test in the request log and the
        // pauses.
        clearRecords();
        return admin;
    }
    void clearRecords() {
        clearRequestLog();
        // takePauses returns the recorded pauses and empties them, so a later takePauses sees only
        // newer pauses.
        takePauses();
    }
    // Faults stay in the state directory across cases, so a loop clears them before each case adds
    // its own.
    void clearFaults() { QmsyTest::seedTool({"faults", "--clear", "--dir", stateDir()}); }
};

// With API_WAIT=25, both the accepted login and the refused one pause 25 ms. A refused login
// leaves id, rssid and token empty, and the log holds two start lines, two status lines and two
// end lines.
TEST_P(HvTAPIClientCallTest, AuthenticateAcceptsAndRefuses) {
    useStandin(seed(), "API_WAIT=25");
    HvTAPIClient client;
    HvTUser admin = account("admin", ADMIN_PASSWORD);
    EXPECT_FALSE(client.authenticate(admin));
    EXPECT_EQ("1", admin.getId());
    EXPECT_FALSE(admin.getRssId().empty());
    EXPECT_FALSE(admin.getSToken().empty());

    HvTUser refused = account("taro", "wrong-Pass");
    EXPECT_TRUE(client.authenticate(refused));
    EXPECT_EQ("", refused.getId());
    EXPECT_EQ("", refused.getRssId());
    EXPECT_EQ("", refused.getSToken());
    EXPECT_EQ((std::vector<int32_t>{25, 25}), takePauses()) << "every login pauses API_WAIT";

    const auto log = requestLog();
    ASSERT_EQ(2u, log.size());
    EXPECT_EQ("cmd=certify&UserID=admin&_word=********", log[0].at("body").to_str());
    // The first login is sent without the hvqSid session cookie.
    EXPECT_EQ("", sessionCookie(log[0]));

    const std::string text = logText();
    EXPECT_EQ(
        2u,
        occurrences(text, "[D][test] - USERSID[-1] " +
                              toMs932("▼ユーザ認証API問い合わせ開始 - /cgi-bin/hvtm/hvtmr.cgi\n")));
    EXPECT_EQ(2u, occurrences(text, "[D][test] - USERSID[-1] status : 200\n"));
    EXPECT_NE(std::string::npos, text.find("USERSID[-1] content-type : application/json"));
    EXPECT_NE(std::string::npos, text.find("[T][test] - sleep 25 msec\n"));
    EXPECT_NE(std::string::npos,
              text.find("[D][test] - USERSID[-1] " + toMs932("ユーザ認証API問い合わせが成功\n")));
    EXPECT_NE(std::string::npos,
              text.find("[E][test] - USERSID[-1] " +
                        toMs932("ユーザ認証API問い合わせが失敗\\nエラーコード -12：ログインIDまたは"
                                "パスワードが正しくありません。入力内容を確認してください。")));
    // The end line carries the elapsed milliseconds, so it is matched with a regex that allows any
    // count.
    const std::regex end("USERSID\\[-1\\] " + toMs932("▲ユーザ認証API問い合わせ終了") +
                         " \\([0-9]+ msec\\)\n");
    EXPECT_EQ(2, std::distance(std::sregex_iterator(text.begin(), text.end(), end),
                               std::sregex_iterator()));
    // Neither password nor the session's rssid and token may appear anywhere in the log.
    for (const std::string& secret : {std::string(ADMIN_PASSWORD), std::string("wrong-Pass"),
                                      admin.getRssId(), admin.getSToken()}) {
        EXPECT_EQ(std::string::npos, text.find(secret)) << secret;
    }
}

// An HTTP error status on the login throws Qmsy::Exception with code 0, not the true that a
// refused login returns. The status and reason are logged as an error, and no end line is written
// for the login.
TEST_P(HvTAPIClientCallTest, AuthenticateThrowsWhenTheLoginIsAnsweredWithAnHttpError) {
    useStandin(seed());
    addFault({"status", "--cmd", "certify", "--status", "502", "--reason", "Bad Gateway"});
    HvTAPIClient client;
    HvTUser admin = account("admin", ADMIN_PASSWORD);
    try {
        client.authenticate(admin);
        FAIL() << "no exception";
    } catch (const Qmsy::Exception& e) {
        EXPECT_EQ(toMs932("USERSID[-1] 認証APIアクセス時にエラーレスポンスが返却されました。"),
                  e.message());
        EXPECT_EQ(0, e.code());
    }
    const std::string text = logText();
    EXPECT_NE(std::string::npos,
              text.find("[E][test] - USERSID[-1] " +
                        toMs932("アクセスできません status : 502 reason : Bad Gateway\n")));
    EXPECT_EQ(std::string::npos, text.find(toMs932("▲ユーザ認証API問い合わせ終了")));
}

// The wait argument alone decides the pause after a read: 40 gives one pause of 40 ms, while 0 and
// -5 give none. API_WAIT's 25 ms is taken only by the login, whose pause loggedInAdmin cleared.
TEST_P(HvTAPIClientCallTest, UserWithASessionSendsOnceAndPausesTheGivenWait) {
    useStandin(seed(), "API_WAIT=25");
    HvTAPIClient client;
    HvTUser admin = loggedInAdmin(client);
    const HvTAPIUserInfoResponse first = askUserInfo(client, admin, 40);
    EXPECT_EQ("ok", first.getStatus()) << first.getErrorMessage();
    EXPECT_EQ("管理 花子", first.getName());
    EXPECT_EQ((std::vector<int32_t>{40}), takePauses());
    EXPECT_EQ("ok", askUserInfo(client, admin, 0).getStatus());
    EXPECT_EQ("ok", askUserInfo(client, admin, -5).getStatus());
    EXPECT_TRUE(takePauses().empty()) << "no pause for a wait of 0 or less";
    EXPECT_EQ(
        (std::vector<std::string>{"constructmsetcmduserinfo:200", "constructmsetcmduserinfo:200",
                                  "constructmsetcmduserinfo:200"}),
        exchanges(requestLog()));
    const std::string text = logText();
    EXPECT_NE(std::string::npos, text.find("[T][test] - USERSID[-1] Wait response\n"));
    EXPECT_NE(std::string::npos, text.find("[D][test] - USERSID[-1] status : 200, reason : "));
    EXPECT_NE(std::string::npos, text.find("[T][test] - USERSID[-1] parse response body.\n"));
    // The size in the "Send request" line must equal the Content-Length the server received for
    // the first read.
    const std::regex size("USERSID\\[-1\\] Send request \\[SIZE:([0-9]+)\\]\n");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(text, match, size));
    EXPECT_EQ(requestLog().front().at("contentLength").to_str(), match[1].str());
}

// The user has a stale rssid but no token, so callAPI logs in first. It then sends a body rebuilt
// from the new session, while the caller's body string stays as it was.
TEST_P(HvTAPIClientCallTest, UserWithoutATokenLogsInFirstAndSendsTheNewSession) {
    useStandin(seed());
    HvTAPIClient client;
    HvTUser admin = account("admin", ADMIN_PASSWORD);
    admin.setRssId("stale-session");
    HvTAPIUserInfoRequest request;
    HvTAPIUserInfoResponse response;
    const std::string body = request.buildBody(admin.getRssId(), admin.getSToken(), "1");
    const std::string original = body;
    client.callAPI(admin, request, response, body, 0);
    EXPECT_EQ("ok", response.getStatus()) << response.getErrorMessage();
    // callAPI leaves the caller's body unchanged, even though the body it sends was rebuilt.
    EXPECT_EQ(original, body);
    EXPECT_NE("stale-session", admin.getRssId());

    const auto log = requestLog();
    ASSERT_EQ((std::vector<std::string>{"certify:200", "constructmsetcmduserinfo:200"}),
              exchanges(log));
    // The token goes as a parameter name with value 1, and id=1 is admin's groupware id.
    EXPECT_EQ("cmd=constructmsetcmduserinfo&rssid=" + admin.getRssId() + "&" + admin.getSToken() +
                  "=1&id=1",
              log[1].at("body").to_str());
    // The new rssid also goes as the hvqSid cookie of the resent request.
    EXPECT_EQ(admin.getRssId(), sessionCookie(log[1]));
    EXPECT_NE(std::string::npos,
              logText().find("USERSID[-1] " + toMs932("未認証状態のため認証処理を実行\n")));
    EXPECT_NE(std::string::npos, logText().find("USERSID[-1] " + toMs932("認証処理成功\n")));
}

// Both kinds of lost session give the same recovery: the read that lost its session, one certify,
// then one resend. "expire" answers the first read with 403, while "empty" answers it with status
// 200.
TEST_P(HvTAPIClientCallTest, LostSessionGivesOneReloginAndOneResend) {
    useStandin(seed());
    for (const char* kind : {"expire", "empty"}) {
        HvTAPIClient client;
        HvTUser admin = loggedInAdmin(client);
        const std::string before = admin.getRssId();
        // --count 1 makes only the first read fail, so the resend is answered.
        addFault({kind, "--cmd", INFO, "--count", "1"});
        const HvTAPIUserInfoResponse response = askUserInfo(client, admin);
        EXPECT_EQ("ok", response.getStatus()) << kind;
        EXPECT_NE(before, admin.getRssId()) << kind;
        const std::string lost =
            std::string(INFO) + (std::string(kind) == "expire" ? ":403" : ":200");
        EXPECT_EQ((std::vector<std::string>{lost, "certify:200", "constructmsetcmduserinfo:200"}),
                  exchanges(requestLog()))
            << kind;
        EXPECT_EQ(admin.getRssId(), sessionCookie(requestLog().back())) << kind;
    }
    const std::string text = logText();
    // A 403 for a lost session is logged at level I, not E.
    EXPECT_NE(std::string::npos,
              text.find("[I][test] - USERSID[-1] " +
                        toMs932("アクセスできません status : 403 reason : Forbidden\n")));
    EXPECT_EQ(2u, occurrences(text, "USERSID[-1] " +
                                        toMs932("認証情報の期限切れのため再認証処理を実行\n")));
    EXPECT_EQ(2u, occurrences(text, "USERSID[-1] " + toMs932("再認証処理成功\n")));
}

// A fault without --count fails every read with 403. The client logs in, sends, logs in again,
// sends once more, then logs in a third time and stops. The response keeps an empty status and
// error text.
TEST_P(HvTAPIClientCallTest, SecondLossGivesUpAfterTwoSendsAndThreeLogins) {
    useStandin(seed());
    addFault({"expire", "--cmd", INFO});
    HvTAPIClient client;
    HvTUser admin = account("admin", ADMIN_PASSWORD);
    const HvTAPIUserInfoResponse response = askUserInfo(client, admin);
    EXPECT_EQ("", response.getStatus());
    EXPECT_EQ("", response.getErrorMessage());
    EXPECT_EQ(
        (std::vector<std::string>{"certify:200", "constructmsetcmduserinfo:403", "certify:200",
                                  "constructmsetcmduserinfo:403", "certify:200"}),
        exchanges(requestLog()));
}

// The login before sending or after a lost session fails: the response's status and text.
TEST_P(HvTAPIClientCallTest, FailedLoginsGiveTheirErrorTexts) {
    // A refused login gives the same error text whether it was the first login or a new one after
    // a lost session. A failed exchange gives a different text in each of these two cases. The log
    // line tells a first login from a new one.
    const struct {
        bool loggedIn;  // false: the call logs in first
        std::vector<std::string> loginFault;
        const char* text;
        const char* line;
    } cases[] = {
        {false, {"refuse"}, "認証エラー", "認証処理失敗"},
        {false, {"status", "--cmd", "certify"}, "認証通信エラー", "認証処理失敗"},
        {true, {"refuse"}, "認証エラー", "再認証処理が失敗しました"},
        {true, {"status", "--cmd", "certify"}, "再認証通信エラー", "再認証処理失敗"},
    };
    useStandin(seed());
    for (const auto& c : cases) {
        clearFaults();
        HvTAPIClient client;
        HvTUser admin = c.loggedIn ? loggedInAdmin(client) : account("admin", ADMIN_PASSWORD);
        clearRecords();
        if (c.loggedIn) {
            // Only a logged-in user needs the read to lose its session before the failing new
            // login.
            addFault({"expire", "--cmd", INFO, "--count", "1"});
        }
        addFault(c.loginFault);
        const HvTAPIUserInfoResponse response = askUserInfo(client, admin);
        EXPECT_EQ("ng", response.getStatus()) << c.text;
        EXPECT_EQ(toMs932(c.text), response.getErrorMessage()) << c.text;
        // A failing first login is the only request. A logged-in user adds the read that lost its
        // session before the certify.
        EXPECT_EQ(c.loggedIn ? 2u : 1u, requestLog().size()) << c.text;
        EXPECT_NE(std::string::npos,
                  logText().find("[E][test] - USERSID[-1] " + toMs932(c.line) + "\n"))
            << c.text;
    }
}

// A 500 is not parsed even though its body reads ok, so status and body stay empty. The read is
// sent only once.
TEST_P(HvTAPIClientCallTest, OtherHttpStatusIsNeitherParsedNorRetried) {
    useStandin(seed());
    HvTAPIClient client;
    HvTUser admin = loggedInAdmin(client);
    addFault({"status", "--cmd", INFO, "--status", "500", "--reason", "Oops", "--body",
              "{\"status\":\"ok\"}"});
    const HvTAPIUserInfoResponse response = askUserInfo(client, admin);
    EXPECT_EQ("", response.getStatus());
    EXPECT_EQ("", response.getBody());
    EXPECT_EQ((std::vector<std::string>{"constructmsetcmduserinfo:500"}), exchanges(requestLog()));
    EXPECT_NE(std::string::npos,
              logText().find("[E][test] - USERSID[-1] " +
                             toMs932("アクセスできません status : 500 reason : ")));
}

// The basic credentials go with both the login and the read. The client's log must not hold the
// password.
TEST_P(HvTAPIClientCallTest, BasicAuthorizationGoesWithEveryRequestAndIsNeverLogged) {
    if (!overHttp()) {
        GTEST_SKIP() << "the local child gets no HTTP headers";
    }
    useStandin(seed(), "BASIC_AUTH_USER=gate\nBASIC_AUTH_PASSWORD=Gate-Secret-9");
    // This option makes the server require the same credentials that the settings give the client.
    QmsyTest::seedTool({"option", "basicAuth", "gate:Gate-Secret-9", "--dir", stateDir()});
    HvTAPIClient client;
    HvTUser admin = account("admin", ADMIN_PASSWORD);
    EXPECT_EQ("ok", askUserInfo(client, admin).getStatus());
    const auto log = requestLog();
    ASSERT_EQ(2u, log.size());
    for (const auto& entry : log) {
        EXPECT_EQ("Basic gate:********",
                  entry.at("headers").get<picojson::object>().at("Authorization").to_str());
    }
    EXPECT_EQ(std::string::npos, logText().find("Gate-Secret-9"));

    // Without the credentials the web server refuses the login.
    writeIni("HOST_URI=http://127.0.0.1:" + std::to_string(serverPort()));
    HvTAPIClient without;
    HvTUser refused = account("admin", ADMIN_PASSWORD);
    // The server's refusal is an HTTP error, so authenticate throws instead of returning true.
    EXPECT_THROW(without.authenticate(refused), Qmsy::Exception);
    EXPECT_EQ("unauthorized", requestLog().back().at("session").to_str());
}

TEST_P(HvTAPIClientCallTest, LostSessionAnsweredWithAnEmptyReplyGivesOneRelogin) {
    useStandin(seed());
    // The server answers a lost session with an empty reply of status 200 rather than a 403, and
    // the client still logs in once and resends once.
    QmsyTest::seedTool({"option", "lostSession", "empty", "--dir", stateDir()});
    HvTAPIClient client;
    HvTUser admin = loggedInAdmin(client);
    addFault({"expire", "--cmd", INFO, "--count", "1"});
    EXPECT_EQ("ok", askUserInfo(client, admin).getStatus());
    EXPECT_EQ((std::vector<std::string>{"constructmsetcmduserinfo:200", "certify:200",
                                        "constructmsetcmduserinfo:200"}),
              exchanges(requestLog()));
}

// A login after a lost session builds the body again: the user's own information then names
// the groupware id that the login set, which the stale session's user lacked.
TEST_P(HvTAPIClientCallTest, ALoginAfterALostSessionBuildsTheBodyAgain) {
    useStandin(seed());
    HvTAPIClient client;
    HvTUser taro = account("taro", "Taro-Pass-1");
    taro.setRssId("stale-session");
    taro.setSToken("stale-token");
    // loadUserInfo returns false on success. The first read goes with an empty id, because the
    // stale user had no groupware id. The resend after the login names id 2.
    EXPECT_FALSE(client.loadUserInfo(taro)) << "succeeded";
    EXPECT_EQ("山田 太郎", taro.getName());
    const auto log = requestLog();
    ASSERT_EQ((std::vector<std::string>{"constructmsetcmduserinfo:403", "certify:200",
                                        "constructmsetcmduserinfo:200"}),
              exchanges(log));
    EXPECT_EQ("", log[0].at("fields").get("id").to_str());
    EXPECT_EQ("2", log[2].at("fields").get("id").to_str());
    EXPECT_EQ("cmd=constructmsetcmduserinfo&rssid=" + taro.getRssId() + "&" + taro.getSToken() +
                  "=1&id=2",
              log[2].at("body").to_str());
}

// ::testing::Bool() runs every TEST_P over both transports, and transportName names each run.
// overHttp() is false for the local child.
INSTANTIATE_TEST_SUITE_P(Transports, HvTAPIClientCallTest, ::testing::Bool(),
                         QmsyTest::StandinClientTest::transportName);

// Exchanges the stand-in cannot produce, against a scripted server.
class HvTAPIClientScriptedTest : public QmsyTest::TamberTest {
  protected:
    // A user with a session, so that no login comes first.
    static HvTUser sessionUser() {
        // Holds a session but no login id or password.
        HvTUser user;
        user.setRssId("sid");
        user.setSToken("tok");
        return user;
    }
    static HvTAPIUserInfoResponse ask(HvTAPIClient& client, HvTUser& user) {
        HvTAPIUserInfoRequest request;
        HvTAPIUserInfoResponse response;
        client.callAPI(user, request, response,
                       request.buildBody(user.getRssId(), user.getSToken(), "1"), 0);
        return response;
    }
};

// No whole answer of the groupware's, whether the connection ended or failed: a read is sent
// once more as it is, without a new login (the user, on a stored session without a login id,
// could not log in again).
TEST_F(HvTAPIClientScriptedTest, ConnectionClosedWithoutAnAnswerIsSentOnceMore) {
    // In every case the first step gives no whole answer and the second answers ok. A gateway's
    // 502 or 504 counts as no answer but logs no warning. In "body cut" the 40-byte Content-Length
    // meets 25 sent bytes, {"status":"ok","Name":"cu, which the warning reports.
    const struct {
        const char* label;
        ScriptedHttpServer::Step first;
        const char* warning;  // of the first sending; nullptr: none
    } cases[] = {
        {"closed", ScriptedHttpServer::close(), "No message received"},
        {"head cut", ScriptedHttpServer::rawAndClose("HTTP/1.1 200 OK\r\nContent-Type: a/b\r\n"),
         "Reply cut off: the connection ended before the reply's head did"},
        {"body cut",
         ScriptedHttpServer::rawAndClose("HTTP/1.1 200 OK\r\nContent-Length: 40\r\n\r\n"
                                         R"({"status":"ok","Name":"cu)"),
         "Reply cut off: the connection ended after 25 of the 40 bytes of the reply's body"},
        {"reset", ScriptedHttpServer::rawAndReset(""),
         "Reply cut off: the connection failed before the reply's head ended: Connection reset "
         "by peer"},
        {"head reset", ScriptedHttpServer::rawAndReset("HTTP/1.1 200 OK\r\nContent-Type: a/b\r\n"),
         "Reply cut off: the connection failed before the reply's head ended: Connection reset "
         "by peer"},
        {"gateway's 502", ScriptedHttpServer::reply(502, ""), nullptr},
        {"gateway's 504", ScriptedHttpServer::reply(504, ""), nullptr},
    };
    for (const auto& c : cases) {
        ScriptedHttpServer server(
            {c.first, ScriptedHttpServer::reply(200, R"({"status":"ok","Name":"A"})")});
        writeIni("HOST_URI=http://127.0.0.1:" + std::to_string(server.port()));
        HvTAPIClient client;
        HvTUser user = sessionUser();
        const HvTAPIUserInfoResponse response = ask(client, user);
        EXPECT_EQ("ok", response.getStatus()) << c.label << ": " << response.getErrorMessage();
        EXPECT_EQ("A", response.getName()) << c.label;
        // Exactly two sendings, the second identical to the first, because the body is not rebuilt
        // when no login happens.
        ASSERT_EQ(2u, server.bodies().size()) << c.label;
        EXPECT_EQ(server.bodies()[0], server.bodies()[1]) << c.label;
        if (c.warning != nullptr) {
            EXPECT_NE(std::string::npos,
                      logText().find("[W][test] - USERSID[-1] Qmsy::API::HvTAPIUserInfoRequest : " +
                                     std::string(c.warning) + "\n"))
                << c.label;
        }
    }
    // The user has no login id, so any login attempt would have logged "no login id".
    EXPECT_EQ(0u, occurrences(logText(), "no login id")) << "no new login was tried";
}

// Over TLS too a head cut before its end (here after a header line, then TLS's closing
// alert) is no answer: the read is sent once more, with no new login.
TEST_F(HvTAPIClientScriptedTest, AHeadCutOverTlsIsNoAnswerEither) {
    // The test certificates are trusted through TrustedAuthority for the lifetime of this scope.
    const QmsyTest::TestCertificates certificates = QmsyTest::makeTestCertificates(dir_.path());
    const QmsyTest::TrustedAuthority trusted(certificates.caFile, "");
    // The second step's Content-Length of 26 is the exact length of {"status":"ok","Name":"A"}.
    ScriptedHttpServer peer(
        {ScriptedHttpServer::rawAndClose("HTTP/1.1 200 OK\r\nContent-Type: a/b\r\n"),
         ScriptedHttpServer::rawAndClose("HTTP/1.1 200 OK\r\nContent-Length: 26\r\n\r\n"
                                         R"({"status":"ok","Name":"A"})")},
        certificates.certificateFile, certificates.keyFile);
    writeIni("HOST_URI=https://localhost:" + std::to_string(peer.port()));
    {
        HvTAPIClient client;
        HvTUser user = sessionUser();
        const HvTAPIUserInfoResponse response = ask(client, user);
        EXPECT_EQ("ok", response.getStatus()) << response.getErrorMessage();
        EXPECT_EQ("A", response.getName());
    }
    EXPECT_NE(std::string::npos,
              logText().find("[W][test] - USERSID[-1] Qmsy::API::HvTAPIUserInfoRequest : Reply cut "
                             "off: the connection ended before the reply's head did\n"));
    // Both steps were consumed, so the read was sent twice.
    EXPECT_EQ(2u, peer.bodies().size()) << "both replies taken";
}

// Through a proxy's tunnel the reply comes from the peer that HOST_URI names: a whole reply
// is read from a peer whose certificate names that host, while one whose certificate names
// another host is refused before anything is sent.
TEST_F(HvTAPIClientScriptedTest, AReplyThroughATunnelComesFromTheNamedPeer) {
    // The proxy records each tunnel target it was asked for. A certificate for gw.test matches
    // HOST_URI and is read. One for other.test fails the TLS handshake with SSLException, before
    // the peer receives any body.
    const struct {
        const char* certName;
        bool read;
    } cases[] = {{"gw.test", true}, {"other.test", false}};
    for (const auto& c : cases) {
        const QmsyTest::TunnelProxy proxy;
        const QmsyTest::TestCertificates certificates =
            QmsyTest::makeTestCertificates(dir_.file(c.certName), c.certName);
        const QmsyTest::TrustedAuthority trusted(certificates.caFile, "");
        ScriptedHttpServer peer(
            {ScriptedHttpServer::closingReply(200, R"({"status":"ok","Name":"A"})")},
            certificates.certificateFile, certificates.keyFile);
        const std::string target = "gw.test:" + std::to_string(peer.port());
        writeIni("HOST_URI=https://" + target +
                 "\nHV_PROXY_URI=http://127.0.0.1:" + std::to_string(proxy.port()));
        HvTAPIClient client;
        HvTUser user = sessionUser();
        if (c.read) {
            EXPECT_EQ("A", ask(client, user).getName());
        } else {
            EXPECT_THROW(ask(client, user), Poco::Net::SSLException) << c.certName;
        }
        // Each case asks the proxy for a tunnel to the named host and port, not to an address.
        EXPECT_EQ(std::vector<std::string>{target}, proxy.targets()) << c.certName;
        EXPECT_EQ(c.read ? 1u : 0u, peer.bodies().size()) << c.certName;
    }
}

// A login or a read inside a call, after a reply on a connection kept alive. When the server
// closed the connection while it was idle, the login goes on a new connection at once (nothing is
// sent on the closed one). When the server closes it as the request comes, before any byte of a
// reply (a close, or blank bytes and a close), the request is sent once more on a new connection,
// with a warning line: the login of a user without a stored session, the new login after a
// dropped session, a read. Either way the call is answered. A read sent again after such a new
// login has had the call's two sendings: it is not sent a third time, and the call ends without
// an answer, with the call's own warning line.
TEST_F(HvTAPIClientScriptedTest, ALoginOrAReadOnAConnectionTheServerClosedGoesOnANewOne) {
    // Each case appends a final reply "B", and seen lists "connection-number command". In "a
    // login, closed as it came" the read is on connection 1 and certify is sent on 1 and closed,
    // then certify and the read go on connection 2. In the last case the read after the new login
    // is the call's second sending, so it is not resent: the status stays empty and only the
    // call's own warning is logged.
    const std::string login = R"({"status":"ok","id":"2","rssid":"sid2","STOKEN":"tok2"})";
    const ScriptedHttpServer::Step earlier =
        ScriptedHttpServer::reply(200, R"({"status":"ok","Name":"A"})");
    // A 403 makes the call's first sending read as a dropped session.
    const ScriptedHttpServer::Step dropped = ScriptedHttpServer::reply(403, "{}");
    // Sends a blank line, before any status line, then closes the connection.
    const ScriptedHttpServer::Step blankAndClose{"\r\n", ScriptedHttpServer::AfterStep::CLOSE};
    const std::string certify = "certify";
    const std::string info = INFO;
    const struct {
        const char* label;
        // Whether an earlier call, a read, opened the connection; else the call's first sending
        // did, answered as a dropped session.
        bool earlierCall;
        // Whether the user's session is gone after the earlier call, so that the call logs in
        // first.
        bool loginFirst;
        std::vector<ScriptedHttpServer::Step> steps;
        // commandsByConnection of the requests the peer read.
        std::vector<std::string> seen;
        // The command the warning line says is sent once more; empty: no such line.
        std::string resent;
        // Whether the call is answered, by the peer's last reply.
        bool answered = true;
    } cases[] = {
        {"a login, closed while idle",
         true,
         true,
         {ScriptedHttpServer::replyAndClose(200, R"({"status":"ok","Name":"A"})"),
          ScriptedHttpServer::reply(200, login)},
         {"1 " + info, "2 " + certify, "2 " + info},
         ""},
        {"a login, closed as it came",
         true,
         true,
         {earlier, ScriptedHttpServer::close(), ScriptedHttpServer::reply(200, login)},
         {"1 " + info, "1 " + certify, "2 " + certify, "2 " + info},
         certify},
        {"a login, blank bytes and a close as it came",
         true,
         true,
         {earlier, blankAndClose, ScriptedHttpServer::reply(200, login)},
         {"1 " + info, "1 " + certify, "2 " + certify, "2 " + info},
         certify},
        {"the new login after a dropped session, closed as it came",
         false,
         false,
         {dropped, ScriptedHttpServer::close(), ScriptedHttpServer::reply(200, login)},
         {"1 " + info, "1 " + certify, "2 " + certify, "2 " + info},
         certify},
        {"a read, closed as it came",
         true,
         false,
         {earlier, ScriptedHttpServer::close()},
         {"1 " + info, "1 " + info, "2 " + info},
         info},
        {"a read, blank bytes and a close as it came",
         true,
         false,
         {earlier, blankAndClose},
         {"1 " + info, "1 " + info, "2 " + info},
         info},
        {"a read sent again after a new login, closed as it came",
         false,
         false,
         {dropped, ScriptedHttpServer::reply(200, login), ScriptedHttpServer::close()},
         {"1 " + info, "1 " + certify, "1 " + info},
         "",
         false},
    };
    for (const auto& c : cases) {
        const std::string label = c.label;
        try {
            std::vector<ScriptedHttpServer::Step> steps = c.steps;
            // This final reply answers whichever request comes last, so an answered call reads
            // "B".
            steps.push_back(ScriptedHttpServer::reply(200, R"({"status":"ok","Name":"B"})"));
            ScriptedHttpServer server(steps);
            writeIni("HOST_URI=http://127.0.0.1:" + std::to_string(server.port()));
            // Only the log written from here on belongs to this case.
            const size_t before = logText().size();
            HvTAPIClient client;
            HvTUser user = sessionUser();
            user.setLoginId("taro");
            user.setPassword("pw");
            if (c.earlierCall) {
                EXPECT_EQ("A", ask(client, user).getName()) << label;
                // Only replyAndClose as the first step closes the connection after replying.
                // Waiting for the close makes the next call find the connection already closed
                // while idle.
                if (c.steps.front().ending == ScriptedHttpServer::AfterStep::CLOSE) {
                    server.waitForClosedConnections(1);
                }
            }
            if (c.loginFirst) {
                // Emptying the session makes the call log in with taro and pw before reading.
                user.setRssId("");
                user.setSToken("");
            }
            const HvTAPIUserInfoResponse response = ask(client, user);
            EXPECT_EQ(c.answered ? "ok" : "", response.getStatus())
                << label << ": " << response.getErrorMessage();
            EXPECT_EQ(c.answered ? "B" : "", response.getName()) << label;
            EXPECT_EQ(c.seen, QmsyTest::commandsByConnection(server)) << label;
            const std::string log = logText().substr(before);
            // The call's own warning appears only when the call ends without an answer.
            EXPECT_EQ(
                c.answered ? 0u : 1u,
                occurrences(log, "[W][test] - USERSID[-1] Qmsy::API::HvTAPIUserInfoRequest : "))
                << label << ", the log: " << log;
            const std::string warning = "failed on a kept-alive connection before any reply came";
            // The kept-alive warning names the command sent again, at most once per case.
            EXPECT_EQ(c.resent.empty() ? 0u : 1u, occurrences(log, warning))
                << label << ", the log: " << log;
            if (!c.resent.empty()) {
                EXPECT_EQ(1u,
                          occurrences(log, "[W][test] - USERSID[-1] " + c.resent + " " + warning))
                    << label << ", the log: " << log;
            }
        } catch (const std::exception& e) {
            ADD_FAILURE() << label << ": " << e.what();
        }
    }
}

// Two closes use up the call's two sendings, so the third step is never reached. The call returns
// an empty status instead of throwing.
TEST_F(HvTAPIClientScriptedTest, TwoConnectionsClosedWithoutAnAnswerGiveUp) {
    ScriptedHttpServer server({ScriptedHttpServer::close(), ScriptedHttpServer::close(),
                               ScriptedHttpServer::reply(200, R"({"status":"ok"})")});
    writeIni("HOST_URI=http://127.0.0.1:" + std::to_string(server.port()));
    HvTAPIClient client;
    HvTUser user = sessionUser();
    EXPECT_EQ("", ask(client, user).getStatus());
    EXPECT_EQ(2u, server.bodies().size());
}

TEST_F(HvTAPIClientScriptedTest, OtherFailuresOfTheExchangeAreLoggedAndRethrown) {
    // The server is destroyed at the end of this block, so connecting to its port is refused.
    int port = 0;
    {
        const ScriptedHttpServer gone({});
        port = gone.port();
    }
    writeIni("HOST_URI=http://127.0.0.1:" + std::to_string(port));
    HvTAPIClient client;
    HvTUser user = sessionUser();
    // callAPI logs an error line for a library failure and rethrows it.
    EXPECT_THROW(ask(client, user), Poco::Net::ConnectionRefusedException);
    EXPECT_NE(std::string::npos,
              logText().find("[E][test] - USERSID[-1] Qmsy::API::HvTAPIUserInfoRequest : "));

    HvTUser login = account("admin", ADMIN_PASSWORD);
    // authenticate returns true for the same failure. It logs the exception's message, or its name
    // when there is no message, followed by the errno code in brackets.
    EXPECT_TRUE(client.authenticate(login)) << "a library failure of the login is a failed login";
    EXPECT_NE(std::string::npos,
              logText().find("[E][test] - USERSID[-1] " +
                             toMs932("ユーザ認証API問い合わせが失敗\\nConnection refused(") +
                             std::to_string(ECONNREFUSED) + ")\n"))
        << "the message, else the exception's name, and the code";
}

// The server closed the kept-alive connection after its last reply: a request, one that fits
// into one write or a longer one, goes on a new connection and is sent once, with no failure.
TEST_F(HvTAPIClientScriptedTest, RequestOnAConnectionTheServerClosedGoesOnANewOneWhateverItsSize) {
    // One body fits into one write and the other, 5 KiB, does not. Either way the request goes on
    // a new connection exactly once, with two connections in all and no warning.
    for (const size_t size : {size_t{1}, size_t{5 * 1024}}) {
        ScriptedHttpServer server(
            {ScriptedHttpServer::replyAndClose(200, R"({"status":"ok","Name":"A"})"),
             ScriptedHttpServer::reply(200, R"({"status":"ok","Name":"B"})")});
        writeIni("HOST_URI=http://127.0.0.1:" + std::to_string(server.port()));
        HvTAPIClient client;
        HvTUser user = sessionUser();
        EXPECT_EQ("A", ask(client, user).getName());
        server.waitForClosedConnections(1);

        HvTAPIUserInfoRequest request;
        HvTAPIUserInfoResponse response;
        const std::string body = request.buildBody("sid", "tok", std::string(size, '7'));
        client.callAPI(user, request, response, body, 0);
        EXPECT_EQ("B", response.getName()) << size;
        ASSERT_EQ(2u, server.bodies().size()) << size;
        EXPECT_EQ(body, server.bodies()[1]) << size;
        EXPECT_EQ(2, server.connections()) << size;
        EXPECT_EQ(std::string::npos,
                  logText().find("[W][test] - USERSID[-1] Qmsy::API::HvTAPIUserInfoRequest : "))
            << size;
    }
}

// The lines of a reply's status say the status the server sent, also one the HTTP library's
// status type does not hold, which the client reads as 500.
TEST_F(HvTAPIClientScriptedTest, TheLogSaysTheStatusTheServerSent) {
    // 599 is sent as a raw status line. The log must show 599, never the 500 that the client reads
    // it as.
    ScriptedHttpServer server({ScriptedHttpServer::raw(
        "HTTP/1.1 599 Network Connect Timeout\r\nContent-Length: 2\r\n\r\n{}")});
    writeIni("HOST_URI=http://127.0.0.1:" + std::to_string(server.port()));
    HvTAPIClient client;
    HvTUser user = sessionUser();
    EXPECT_EQ("", ask(client, user).getStatus());
    const std::string log = logText();
    EXPECT_NE(std::string::npos,
              log.find("[D][test] - USERSID[-1] status : 599, reason : Network Connect Timeout\n"))
        << log;
    EXPECT_NE(std::string::npos,
              log.find("[E][test] - USERSID[-1] " + toMs932("アクセスできません") +
                       " status : 599 reason : Network Connect Timeout\n"))
        << log;
    EXPECT_EQ(std::string::npos, log.find("status : 500")) << log;
}

TEST_F(HvTAPIClientScriptedTest, ReplyOverTheSizeCapFailsAndItsConnectionIsDropped) {
    // A body one byte over MAX_REPLY_BYTES throws DataFormatException. The connection is not
    // reused, so the next read reaches the second step on a new connection.
    ScriptedHttpServer server(
        {ScriptedHttpServer::reply(200, std::string(Qmsy::Outbound::MAX_REPLY_BYTES + 1, ' ')),
         ScriptedHttpServer::reply(200, R"({"status":"ok","Name":"C"})")});
    writeIni("HOST_URI=http://127.0.0.1:" + std::to_string(server.port()));
    HvTAPIClient client;
    HvTUser user = sessionUser();
    EXPECT_THROW(ask(client, user), Poco::DataFormatException);
    EXPECT_EQ("C", ask(client, user).getName()) << "the next request goes over a new connection";
}

// A peer that sends a byte every 300 ms would hold a per-read time-out of one second for
// half a minute; API_TIMEOUT bounds the whole exchange instead.
TEST_F(HvTAPIClientScriptedTest, DribblingPeerIsCutAtApiTimeout) {
    // A head announcing 100 bytes is followed by 100 spaces, one every 300 ms, which is 30 s in
    // all. With API_TIMEOUT=1 the exchange must throw TimeoutException within the 6 s bound.
    QmsyTest::DribblingServer peer(QmsyTest::DribblingServer::replyHead(100), std::string(100, ' '),
                                   std::chrono::milliseconds(300));
    writeIni("HOST_URI=http://127.0.0.1:" + std::to_string(peer.port()) + "\nAPI_TIMEOUT=1");
    HvTAPIClient client;
    HvTUser user = sessionUser();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(ask(client, user), Poco::TimeoutException);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
    EXPECT_NE(std::string::npos,
              logText().find("USERSID[-1] Qmsy::API::HvTAPIUserInfoRequest : Timeout"));
}

// Another system's texts reach the log cut as the logger shortens a value: an error message,
// and the JSON reader's text, which quotes the reply from where it stopped.
TEST_F(HvTAPIClientScriptedTest, PeerTextsReachTheLogCut) {
    const std::size_t huge = 1u << 20;
    ScriptedHttpServer server(
        {ScriptedHttpServer::reply(200, R"({"status":"ng","errorno":"7","errormessage":")" +
                                            std::string(huge, 'm') + "\"}"),
         ScriptedHttpServer::reply(200, R"({"status":)" + std::string(huge, 'x'))});
    writeIni("HOST_URI=http://127.0.0.1:" + std::to_string(server.port()));
    HvTAPIClient client;
    HvTUser user = sessionUser();
    // Both replies give failures: an "ng" status, and a body the JSON reader cannot read.
    EXPECT_TRUE(client.loadUserInfo(user)) << "failed";
    EXPECT_TRUE(client.loadUserInfo(user)) << "failed";
    const std::string log = logText();
    EXPECT_NE(std::string::npos, log.find(toMs932("エラーコード 7：") + std::string(256, 'm') +
                                          "...(1048576 bytes)\n"));
    EXPECT_NE(std::string::npos, log.find("syntax error at line 1 near: " + std::string(227, 'x') +
                                          "...(" + std::to_string(huge + 29) + " bytes)\n"));
    EXPECT_EQ(std::string::npos, log.find(std::string(1024, 'x')));
    EXPECT_EQ(std::string::npos, log.find(std::string(1024, 'm')));
}

TEST_F(HvTAPIClientScriptedTest, LoginReplyTheJsonReaderRefusesIsAFailedLogin) {
    // 1e999 is out of range for the JSON reader, so the whole login reply is refused. The login
    // counts as failed, and no rssid is set.
    ScriptedHttpServer server(
        {ScriptedHttpServer::reply(200, R"({"status":"ok","id":1e999,"rssid":"s","STOKEN":"t"})")});
    writeIni("HOST_URI=http://127.0.0.1:" + std::to_string(server.port()));
    HvTAPIClient client;
    HvTUser login = account("admin", ADMIN_PASSWORD);
    EXPECT_TRUE(client.authenticate(login));
    EXPECT_EQ("", login.getRssId());
    EXPECT_NE(std::string::npos, logText().find("value refused by the JSON reader."));
}

}  // namespace
