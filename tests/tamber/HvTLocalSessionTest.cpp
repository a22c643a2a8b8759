/*
 * Tests a session that answers each request by running hvtmr.cgi from a temporary install root as
 * a CGI child process. Each test installs either a shell script with writeProgram or fixed output
 * bytes with writeOutput, then exchanges a request. The tests check how the output becomes status,
 * reason, headers and body, which faults throw and are logged, and which environment the program
 * sees. They also check how a time-out or a termination request ends the program and that session
 * values are masked in the log.
 */
#include "client/tamber/HvTLocalSession.h"

#include <Poco/Exception.h>
#include <Poco/Net/NetException.h>
#include <Poco/Timespan.h>
#include <Poco/Timestamp.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <utility>
#include <vector>

#include "net/CutReplyException.h"
#include "runtime/Exception.h"
#include "runtime/Ms932.h"
#include "runtime/Termination.h"
#include "tests/tamber/TamberFixture.h"

namespace Termination = Qmsy::Termination;
using Qmsy::toMs932;

namespace {

using Qmsy::API::HvTLocalSession;
using QmsyTest::CertifyRequest;
using QmsyTest::MembersResponse;

// The message expected when the output is no full reply; tests compare it after conversion to
// Ms932.
const std::string NO_RESPONSE = "Halvern's Tamber からレスポンスを正常に取得できませんでした。";

class HvTLocalSessionTest : public QmsyTest::TamberTest {
  protected:
    void SetUp() override {
        TamberTest::SetUp();
        writeIni("ACCESS_METHOD=local");
    }

    // Installs `script` as the program hvtmr.cgi of the install root.
    void writeProgram(const std::string& script) {
        // Mode 0755 lets the script run directly; ASSERT_EQ in this helper only returns from it,
        // so the caller goes on after a failed chmod.
        const std::string path = dir_.write("hvtmr.cgi", "#!/bin/sh\n" + script);
        ASSERT_EQ(0, chmod(path.c_str(), 0755));
    }
    // Installs a program that writes exactly `output` and reads nothing.
    void writeOutput(const std::string& output) {
        const std::string file = dir_.write("output.bin", output);
        // exec replaces the shell with cat, so the output is exactly the file's bytes and the body
        // on stdin is never read.
        writeProgram("exec cat '" + file + "'\n");
    }
    // One login request through the session; returns the reply body.
    std::string send(MembersResponse& response, const std::string& body = "cmd=certify") {
        CertifyRequest request;
        return QmsyTest::exchange(session_, request, body, response);
    }

    HvTLocalSession session_;
};

TEST_F(HvTLocalSessionTest, CgiOutputBecomesStatusReasonContentTypeAndBody) {
    // With CRLF lines, Status sets status and reason and Content-Type is kept; without Status the
    // status is 200 with an empty reason. With bare LF lines the blank line still ends the header,
    // but none of its lines is taken. A header given twice is dropped, the reason keeps its inner
    // and trailing spaces, later blank lines belong to the body, and output that starts with a
    // blank line is all body.
    const struct {
        std::string output;
        int status;
        std::string reason;
        std::string contentType;
        std::string body;
    } cases[] = {
        {"Content-Type: application/json\r\n\r\n{\"status\":\"ok\"}\n", 200, "", "application/json",
         "{\"status\":\"ok\"}\n"},
        {"Status: 403 Forbidden\r\nContent-Type: text/plain\r\n\r\nsession rejected", 403,
         "Forbidden", "text/plain", "session rejected"},
        {"Status: 403 Forbidden\nContent-Type: text/plain\n\nbody", 200, "", "", "body"},
        {"Content-Type: a/b\r\n\r\nline1\r\n\r\nline2\n\n", 200, "", "a/b",
         "line1\r\n\r\nline2\n\n"},
        {"Content-Type: a/b\r\nContent-Type: c/d\r\n\r\nx", 200, "", "", "x"},
        {"Status: 500 Internal Server Error\r\nStatus: 404 Not Found\r\n\r\n", 200, "", "", ""},
        {"X-Other: 1\r\nStatus: 502 Bad  Gateway \r\n\r\n", 502, "Bad  Gateway ", "", ""},
        {"\n\nafter", 200, "", "", "after"},
    };
    for (const auto& c : cases) {
        writeOutput(c.output);
        MembersResponse response;
        EXPECT_EQ(c.body, send(response)) << c.output;
        EXPECT_EQ(c.status, response.httpStatus()) << c.output;
        EXPECT_EQ(c.reason, response.getReason()) << c.output;
        EXPECT_EQ(c.contentType, response.get("Content-Type", "")) << c.output;
        // A case with no expected Content-Type also requires the header to be absent, not present
        // and empty.
        EXPECT_EQ(!c.contentType.empty(), response.has("Content-Type")) << c.output;
    }
}

// No output is no answer, output without the empty line that ends its header lines a cut
// one, as an HTTP session reports them.
TEST_F(HvTLocalSessionTest, OutputWithoutAnEmptyLineIsLoggedAndThrown) {
    // No output at all, a body with no header end, a header line followed by the body without a
    // blank line, and a blank line cut before its last LF.
    for (const std::string output :
         {"", "{\"status\":\"ok\"}", "Content-Type: a/b\r\n{\"status\":\"ok\"}", "\r\n\r"}) {
        writeOutput(output);
        MembersResponse response;
        try {
            send(response);
            ADD_FAILURE() << "no exception for [" << output << "]";
        } catch (const Poco::Net::NoMessageException& e) {
            EXPECT_EQ(toMs932(NO_RESPONSE), e.message());
            EXPECT_EQ(0, e.code());
            // Only empty output throws a plain NoMessageException; the other cases throw its
            // CutReplyException subclass, which the same handler catches.
            EXPECT_EQ(!output.empty(),
                      dynamic_cast<const Qmsy::Outbound::CutReplyException*>(&e) != nullptr)
                << "[" << output << "]";
        }
    }
    // Each failure is also logged at error level with the same message.
    EXPECT_NE(std::string::npos, logText().find("[E][test] - " + toMs932(NO_RESPONSE)));
}

TEST_F(HvTLocalSessionTest, ProgramGetsTheRequestAsAWebServerWouldPassIt) {
    // Values of the test process itself, so the results show that the program gets the request's
    // own query and length instead.
    setenv("QUERY_STRING", "from=console", 1);
    setenv("CONTENT_LENGTH", "999", 1);
    writeProgram(
        "printf 'Content-Type: text/plain\\r\\n\\r\\n'\n"
        "printf '%s|%s|%s|%s|' \"$REQUEST_METHOD\" \"$CONTENT_LENGTH\" \"$HTTP_COOKIE\" "
        "\"${QUERY_STRING-unset}\"\n"
        "cat\n");
    CertifyRequest request;
    request.setSessionCookie("s 1");
    MembersResponse response;
    // CONTENT_LENGTH is the 11 bytes of the body, and the cookie value's space becomes %20 with ";
    // " after it. QUERY_STRING is set but empty, since ${QUERY_STRING-unset} prints unset only for
    // an unset variable. The body reaches stdin unchanged.
    EXPECT_EQ("POST|11|hvqSid=s%201; ||cmd=x&y=%20",
              QmsyTest::exchange(session_, request, "cmd=x&y=%20", response));

    CertifyRequest noCookie;
    // With no cookie and an empty body, the length is 0 and the cookie field prints empty.
    EXPECT_EQ("POST|0|||", QmsyTest::exchange(session_, noCookie, "", response));

    // The query of the URI is the program's, its path names the program.
    CertifyRequest withQuery;
    withQuery.setURI("/cgi-bin/x/hvtmr.cgi?page=PApiBase&a=%2F/b");
    // The query is passed as written, with %2F still encoded.
    EXPECT_EQ("POST|0||page=PApiBase&a=%2F/b|",
              QmsyTest::exchange(session_, withQuery, "", response));
    unsetenv("QUERY_STRING");
    unsetenv("CONTENT_LENGTH");
}

// The console's own request (its content type, the web server's user, the browser's
// headers) is not the program's: only the client's request and the server's variables pass.
TEST_F(HvTLocalSessionTest, ProgramGetsNoneOfTheConsolesRequestHeaders) {
    const std::vector<std::pair<std::string, std::string>> console = {
        {"CONTENT_TYPE", "application/x-www-form-urlencoded"},
        {"HTTP_AUTHORIZATION", "Basic YWRtaW46c2VjcmV0"},
        {"REMOTE_USER", "admin"},
        {"HTTP_USER_AGENT", "browser"},
        {"HTTP_COOKIE", "sync_session=console-cookie"},
        {"SERVER_NAME", "console.example"},
    };
    // Set in the test process, as a web server would set them for the console's own request.
    for (const auto& [name, value] : console) {
        setenv(name.c_str(), value.c_str(), 1);
    }
    writeProgram(
        "printf 'Content-Type: text/plain\\r\\n\\r\\n'\n"
        "env | grep -E '^(CONTENT_|HTTP_|REMOTE_USER|SERVER_NAME)' | sort\n");
    CertifyRequest request;
    request.setSessionCookie("s1");
    MembersResponse response;
    // Of the console's values only SERVER_NAME reaches the program; CONTENT_LENGTH and HTTP_COOKIE
    // are the client request's own, and CONTENT_TYPE, HTTP_AUTHORIZATION, REMOTE_USER and
    // HTTP_USER_AGENT are absent. sort fixes the line order.
    EXPECT_EQ("CONTENT_LENGTH=5\nHTTP_COOKIE=hvqSid=s1; \nSERVER_NAME=console.example\n",
              QmsyTest::exchange(session_, request, "cmd=x", response));
    // The test process still holds each value it set, so the program's environment is built apart
    // from it; each one is then unset for later tests.
    for (const auto& [name, value] : console) {
        const char* kept = std::getenv(name.c_str());
        EXPECT_EQ(value, kept == nullptr ? "(unset)" : kept) << "the console's own is kept";
        unsetenv(name.c_str());
    }
}

TEST_F(HvTLocalSessionTest, ProgramThatStopsReadingEarlyShortensTheInputOnly) {
    // The script writes its reply and exits with code 3 without reading any of the body.
    writeProgram("printf 'Content-Type: text/plain\\r\\n\\r\\nearly'\nexit 3\n");
    MembersResponse response;
    // The 1 MiB body is larger than a pipe's usual buffer, so writing it runs into a reader that
    // has gone. The reply is still taken, with status 200 despite the nonzero exit.
    EXPECT_EQ("early", send(response, std::string(1 << 20, 'x')));
    EXPECT_EQ(200, response.httpStatus());
    MembersResponse again;
    EXPECT_EQ("early", send(again, std::string(1 << 20, 'y'))) << "the session still works";
}

TEST_F(HvTLocalSessionTest, ErrorOutputOfAnySizeOnlyWarns) {
    // The script writes a full MiB to stderr before any reply, then a MiB of reply, and never
    // reads its MiB of input. The exchange can only finish if neither output pipe is left unread
    // while the body is being written.
    writeProgram(
        "head -c 1048576 /dev/zero | tr '\\0' E >&2\n"
        "printf 'Content-Type: text/plain\\r\\n\\r\\n'\n"
        "head -c 1048576 /dev/zero | tr '\\0' O\n");
    MembersResponse response;
    EXPECT_EQ(std::string(1 << 20, 'O'), send(response, std::string(1 << 20, 'x')));
    const std::string log = logText();
    // Only the first 256 bytes of stderr appear, followed by the total of 1048576 bytes.
    const std::string warning =
        "[W][test] - error message: " + std::string(256, 'E') + "...(1048576 bytes)\n";
    EXPECT_NE(std::string::npos, log.find(warning)) << "cut as the logger shortens a value";
}

TEST_F(HvTLocalSessionTest, ProgramThatNeverAnswersIsEndedAfterTheTimeOut) {
    writeProgram("exec sleep 30\n");
    // Timespan(0, 300000) is 0 seconds and 300000 microseconds, that is 300 ms, far below the
    // script's 30 s sleep.
    session_.setTimeout(Poco::Timespan(0, 300000));
    const Poco::Timestamp start;
    MembersResponse response;
    EXPECT_THROW(send(response), Poco::TimeoutException);
    // Ending well before 30 s shows that the session did not wait for the program.
    EXPECT_LT(start.elapsed(), 10 * Poco::Timespan::SECONDS);
    // The time-out is logged at error level.
    EXPECT_NE(std::string::npos, logText().find("[E][test] - error: "));

    // The session still works, given the time to start a program on a loaded machine.
    session_.setTimeout(Poco::Timespan(30, 0));
    writeOutput("Content-Type: text/plain\r\n\r\nnext");
    MembersResponse next;
    EXPECT_EQ("next", send(next));
}

// The console asked to end while the program runs: the program is ended and the exchange
// fails at once, whatever time-out the session has.
TEST_F(HvTLocalSessionTest, ProgramIsEndedWhenTheConsoleIsAskedToEnd) {
    const QmsyTest::ScopedTermination termination;
    writeProgram("echo $$ > '" + dir_.file("pid") + "'\nexec sleep 30\n");
    session_.setTimeout(Poco::Timespan(0, 0));
    const std::string pidFile = dir_.file("pid");
    // The web server gives up once the program runs (it has written its process id).
    std::thread webServer([&pidFile] {
        // Polls every 50 ms, up to 400 times or 20 s in all, and asks for termination once the pid
        // file has content or the wait runs out.
        for (int waited = 0; waited < 400 && QmsyTest::TempDir::read(pidFile).empty(); ++waited) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        Termination::requestForTesting();
    });
    const Poco::Timestamp start;
    MembersResponse response;
    // The exchange fails with TimeoutException, the same type a time-out gives.
    EXPECT_THROW(send(response), Poco::TimeoutException);
    webServer.join();
    EXPECT_LT(start.elapsed(), 25 * Poco::Timespan::SECONDS) << "long before the program ends";
    const int pid = std::atoi(QmsyTest::TempDir::read(pidFile).c_str());
    ASSERT_LT(0, pid);
    // kill with signal 0 only tests for the process; a nonzero result means the pid the script
    // wrote, which is sleep's after exec, no longer exists.
    EXPECT_NE(0, ::kill(pid, 0)) << "the program is gone";
}

TEST_F(HvTLocalSessionTest, MissingProgramNeverGivesAnEarlierReply) {
    writeOutput("Content-Type: text/plain\r\n\r\nfirst");
    MembersResponse first;
    EXPECT_EQ("first", send(first));
    // Removes the program after a good exchange, so the second exchange must fail rather than hand
    // back "first".
    std::remove(dir_.file("hvtmr.cgi").c_str());
    MembersResponse second;
    EXPECT_THROW(send(second), Poco::Net::NoMessageException);
    // The failed exchange leaves the new response without a status.
    EXPECT_EQ("", second.getStatus());
}

TEST_F(HvTLocalSessionTest, UriWithoutSlashNamesNoProgram) {
    const std::string message = toMs932("アクセス先のCGI名を正常に取得できませんでした。");
    CertifyRequest request;
    // With no slash, the URI has no last path segment to name the program; the exchange throws a
    // QmsyException and logs the same message.
    request.setURI("hvtmr.cgi");
    MembersResponse response;
    try {
        QmsyTest::exchange(session_, request, "cmd=certify", response);
        ADD_FAILURE() << "no exception";
    } catch (const Qmsy::QmsyException& e) {
        EXPECT_EQ(message, e.message());
    }
    EXPECT_NE(std::string::npos, logText().find("[E][test] - " + message));
}

// The values come from the reply as read, whatever their type or escaping.
TEST_F(HvTLocalSessionTest, SessionValuesOfAnyFormAreMaskedInTheLog) {
    // The session id as a number, a key written with a JSON escape and an escaped value, the token
    // as an array, the token nested in a list item, and text that is not JSON.
    const std::string outputs[] = {
        R"({"status":"ok","rssid":123456789,"STOKEN":987654321})",
        R"({"status":"ok","\u0072ssid":"sid\u002dsecret","STOKEN":["tok-secret"]})",
        R"({"status":"ok","list":{"item":[{"STOKEN":{"v":"nested-secret"}}]}})",
        R"(not json "rssid": 123456789, "STOKEN":"tok-secret")",
    };
    for (const std::string& body : outputs) {
        writeOutput("Content-Type: application/json\r\n\r\n" + body);
        MembersResponse response;
        send(response);
        const std::string log = logText();
        // "secret" covers every token and escaped value in these replies.
        for (const char* secret : {"123456789", "987654321", "secret"}) {
            EXPECT_EQ(std::string::npos, log.find(secret)) << body;
        }
    }
    // At least one rssid appears in the log masked as eight asterisks in quotes.
    EXPECT_NE(std::string::npos, logText().find(R"("rssid":"********")"));
}

TEST_F(HvTLocalSessionTest, SessionValuesAndCookiesAreMaskedInTheLog) {
    // The token's value holds an escaped quote and has spaces around its colon, and the cookie
    // sits in a Set-Cookie header.
    writeOutput(
        "Content-Type: application/json\r\nSet-Cookie: hvqSid=cookie-secret; path=/\r\n\r\n"
        "{\"status\":\"ok\",\"id\":\"7\",\"rssid\":\"sid-secret\",\"STOKEN\" : \"tok\\\"secret\"}");
    MembersResponse response;
    send(response);
    // Masking touches only the log: the response still reads the token with its quote unescaped.
    EXPECT_EQ("tok\"secret", response.member("STOKEN"));
    const std::string log = logText();
    EXPECT_EQ(std::string::npos, log.find("secret")) << log;
    EXPECT_NE(std::string::npos, log.find("\"rssid\":\"********\""));
    // The whole Set-Cookie value after the header name is masked, while an ordinary member such as
    // id is logged as it is.
    EXPECT_NE(std::string::npos, log.find("Set-Cookie: ********"));
    EXPECT_NE(std::string::npos, log.find("\"id\":\"7\""));
    // The log also names the program file and its full path under the install root.
    EXPECT_NE(std::string::npos, log.find("cgi file name: hvtmr.cgi"));
    EXPECT_NE(std::string::npos, log.find("cgi path: " + dir_.path() + "/hvtmr.cgi"));
}

// The stand-in started as the local program.
class HvTLocalSessionStandinTest : public HvTLocalSessionTest {};

TEST_F(HvTLocalSessionStandinTest, LogsInAndSendsTheSessionCookie) {
    // installStandin installs the program, which records each request it gets; after the login and
    // one user-info exchange, its log is checked.
    installStandin();
    std::string sessionId, token, userId;
    QmsyTest::logIn(session_, sessionId, token, userId);
    ASSERT_FALSE(sessionId.empty());

    QmsyTest::UserInfoRequest request;
    MembersResponse response;
    QmsyTest::exchange(session_, request, request.buildBody(sessionId, token, userId), response);
    EXPECT_EQ("ok", response.getStatus()) << response.getErrorMessage();
    EXPECT_EQ("管理 花子", response.member("Name"));

    const auto log = requestLog();
    // One record for each exchange: the login and the user-info request.
    ASSERT_EQ(2u, log.size());
    EXPECT_EQ("certify", log[0].at("cmd").to_str());
    EXPECT_TRUE(log[0].at("cookieHeader").is<picojson::null>() ||
                log[0].at("cookieHeader").to_str().empty());
    // The login was sent with no cookie and no content type, and its password field appears masked
    // in the record.
    EXPECT_EQ("cmd=certify&UserID=admin&_word=********", log[0].at("body").to_str());
    EXPECT_TRUE(log[0].at("contentType").is<picojson::null>());
    EXPECT_EQ("POST", log[1].at("method").to_str());
    EXPECT_EQ("", log[1].at("query").to_str());
    // The cookie carries the session id from the login, and the token is the name of a field with
    // the value 1.
    EXPECT_EQ("hvqSid=" + sessionId + "; ", log[1].at("cookieHeader").to_str());
    EXPECT_EQ("ok", log[1].at("session").to_str());
    EXPECT_EQ("cmd=constructmsetcmduserinfo&rssid=" + sessionId + "&" + token + "=1&id=" + userId,
              log[1].at("body").to_str());

    const std::string clientLog = logText();
    // Neither the session id nor the token appears in the client's log.
    EXPECT_EQ(std::string::npos, clientLog.find(sessionId));
    EXPECT_EQ(std::string::npos, clientLog.find(token));
}

TEST_F(HvTLocalSessionStandinTest, SurvivesTheStandinsFaults) {
    // Each fault has a count of 1; the sends below expect them in the listed order, one exchange
    // each, and a normal reply after the last.
    installStandin(QmsyTest::standardSeed(
        R"("faults": [)"
        R"({"kind": "exit", "count": 1, "exitCode": 2},)"
        R"({"kind": "stderr", "count": 1},)"
        R"({"kind": "status", "status": 403, "reason": "Forbidden", "count": 1},)"
        R"({"kind": "no_blank_line", "count": 1},)"
        R"({"kind": "ng", "errorno": -12, "errormessage": "拒否<br>されました", "count": 1}])"));
    const std::string body = CertifyRequest().buildBody("admin", "pw");
    MembersResponse exited;
    // The exit fault meets a body padded by 1 MiB, and the exchange throws NoMessageException.
    EXPECT_THROW(send(exited, body + "&pad=" + std::string(1 << 20, 'p')),
                 Poco::Net::NoMessageException);

    MembersResponse noisy;
    // Output on stderr only warns; the reply is still ok.
    send(noisy, body);
    EXPECT_EQ("ok", noisy.getStatus());

    MembersResponse refused;
    send(refused, body);
    EXPECT_EQ(403, refused.httpStatus());
    EXPECT_EQ("Forbidden", refused.getReason());
    // The 403 reply gives no status member.
    EXPECT_EQ("", refused.getStatus());

    MembersResponse cut;
    // A reply without the blank line that ends its header throws the CutReplyException subclass.
    EXPECT_THROW(send(cut, body), Qmsy::Outbound::CutReplyException);

    MembersResponse ng;
    send(ng, body);
    EXPECT_EQ("ng", ng.getStatus());
    // The error text drops the <br> and is converted to Ms932.
    EXPECT_EQ(toMs932("エラーコード -12：拒否されました"), ng.getErrorMessage());

    MembersResponse fine;
    send(fine, body);
    EXPECT_EQ("ok", fine.getStatus());
    // The stderr fault's warning is still in the log after the later exchanges.
    EXPECT_NE(std::string::npos, logText().find("[W][test] - error message: EEEE"));
}

TEST_F(HvTLocalSessionStandinTest, SlowStandinIsEndedAfterTheTimeOut) {
    installStandin(QmsyTest::standardSeed(R"("faults": [{"kind": "slow", "seconds": 20}])"));
    // A 1 s time-out against a 20 s delay, so the exchange must fail well within 10 s.
    session_.setTimeout(Poco::Timespan(1, 0));
    const Poco::Timestamp start;
    MembersResponse response;
    EXPECT_THROW(send(response, CertifyRequest().buildBody("admin", "pw")), Poco::TimeoutException);
    EXPECT_LT(start.elapsed(), 10 * Poco::Timespan::SECONDS);
}

}  // namespace
