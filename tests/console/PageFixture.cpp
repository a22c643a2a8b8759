/*
 * Drives console requests inside the test process and splits each printed answer into headers,
 * content type, location and body. SetUp seeds two logged-in accounts, 1 as administrator and 2
 * not, and installs matching groupware accounts; environmentOf turns a PageRequest into CGI
 * variables that carry the chosen session cookie. run goes through cgi.run and the page table,
 * while runPage loads the session and executes a given controller itself, answering a
 * Qmsy::Exception with the error page. Both hand their output to answerOf, and expectAnswers
 * applies one or the other to each PageCase.
 */
#include "tests/console/PageFixture.h"

#include <gtest/gtest.h>

#include <sstream>

#include "console/CGI.h"
#include "console/FormToken.h"
#include "console/PageController.h"
#include "runtime/Exception.h"
#include "store/ServiceManager.h"
#include "store/Session.h"
#include "store/SessionService.h"
#include "store/Users.h"

namespace QmsyTest {

// Compared with EXPECT_EQ against the parsed Content-Type value, so these must match the console
// byte for byte; note the HTML and JSON charset names are spelled differently (Shift_JIS and
// Shift-JIS).
const char* const HTML = "text/html; charset=Shift_JIS";
const char* const JSON = "application/json; charset=Shift-JIS";

namespace {

// Every answer begins with them.
const std::string FIXED_HEADERS = "Referrer-Policy: no-referrer\nCache-Control: no-store\n";

// The value of the header line `name` in `headers`; empty when there is none.
std::string headerOf(const std::string& headers, const std::string& name) {
    const std::string field = name + ": ";
    // A line feed is put before both sides so the name matches only at a line start; the match
    // lands on that added line feed, so `at` is already the field's index in `headers`, e.g.
    // "Location: " found at 16 in "\nContent-Type: x\nLocation: y\n" starts at 16 in the original.
    const std::size_t at = ("\n" + headers).find("\n" + field);
    if (at == std::string::npos) {
        return std::string();
    }
    // The value runs from after "name: " to the next line feed: with at 16, the 10-character field
    // and the line feed at 27, this is substr(26, 1), giving "y"; with no line feed after it,
    // substr takes the rest.
    return headers.substr(at + field.size(), headers.find('\n', at) - at - field.size());
}

PageAnswer answerOf(const std::string& output) {
    PageAnswer answer;
    std::string text = output;
    // The EXPECT only records a failure; the starts-with test below decides whether to strip, so
    // output without the fixed lines is still parsed.
    EXPECT_EQ(0u, text.find(FIXED_HEADERS)) << text;
    if (text.rfind(FIXED_HEADERS, 0) == 0) {
        text.erase(0, FIXED_HEADERS.size());
    }
    // The first blank line ends the headers; without one the answer stays empty after the recorded
    // failure.
    const std::size_t end = text.find("\n\n");
    EXPECT_NE(std::string::npos, end) << text;
    if (end == std::string::npos) {
        return answer;
    }
    // end + 1 keeps the last header's line feed, so every header line ends in one, which headerOf
    // needs to find where a value ends; the body starts after both line feeds.
    answer.headers = text.substr(0, end + 1);
    answer.body = text.substr(end + 2);
    // Only one trailing line feed is dropped; a body ending in two keeps one.
    if (!answer.body.empty() && answer.body.back() == '\n') {
        answer.body.pop_back();
    }
    answer.contentType = headerOf(answer.headers, "Content-Type");
    answer.location = headerOf(answer.headers, "Location");
    return answer;
}

}  // namespace

void PageTest::SetUp() {
    // The base SetUp runs first; the strings seedAccount returns are the session IDs environmentOf
    // sends in the cookie, and groupware accounts "1" and "2" match the numbers given to
    // seedAccount and usersRow and those formAccount returns.
    ConsoleTest::SetUp();
    adminSession_ = seedAccount(1, true);
    userSession_ = seedAccount(2, false);
    adminUsersId_ = usersRow(1)->getId();
    userUsersId_ = usersRow(2)->getId();
    groupware_.accounts = {{"user1", "secret", "1", "管理 花子", true},
                           {"user2", "secret", "2", "山田 太郎", false}};
    groupware_.install();
}

std::map<std::string, std::string> PageTest::environmentOf(const PageRequest& request) const {
    // CONTENT_LENGTH is the body's size in bytes, so a form body with Shift_JIS text is measured
    // in bytes, not characters.
    return {
        {"REQUEST_METHOD", request.method},
        {"QUERY_STRING", request.query},
        {"CONTENT_LENGTH", std::to_string(request.body.size())},
        {"HTTP_COOKIE", "sync_session=" + (request.administrator ? adminSession_ : userSession_)},
        {"HTTP_HOST", request.host},
        {"SCRIPT_NAME", request.scriptName}};
}

std::string PageTest::formToken(bool administrator) {
    auto& sessions = Qmsy::Service::ServiceManager::getInstance().getSessionService();
    // The session is read back from the session service on each call; when it holds no token a
    // fixed one is stored and saved, so later requests in the same session find the same value.
    const auto session = sessions.findBySessionId(administrator ? adminSession_ : userSession_);
    if (!session->hasContent(Qmsy::CGI::FormToken::SESSION_KEY)) {
        session->setContent(Qmsy::CGI::FormToken::SESSION_KEY, "form-token-of-the-session");
        sessions.saveSession(*session);
    }
    return session->getContent(Qmsy::CGI::FormToken::SESSION_KEY);
}

std::string PageTest::formAccount(bool administrator) {
    return administrator ? "1" : "2";
}

std::string PageTest::formFields(bool administrator) {
    return "ftoken=" + formToken(administrator) + "&account=" + formAccount(administrator);
}

PageAnswer PageTest::run(const PageRequest& request) {
    // The environment object is made before the CGI object, so initialize sees these variables,
    // and it lives until the answer is parsed.
    const ScopedCgiEnv env(environmentOf(request));
    std::istringstream body(request.body);
    Qmsy::CGI::CGI cgi;
    EXPECT_TRUE(cgi.initialize(root_.file("zezoda.did"), body));
    std::ostringstream out;
    cgi.run(out);
    return answerOf(out.str());
}

PageAnswer PageTest::runPage(const std::shared_ptr<Qmsy::CGI::PageController>& page,
                             const PageRequest& request) {
    const ScopedCgiEnv env(environmentOf(request));
    std::istringstream body(request.body);
    Qmsy::CGI::CGI cgi;
    EXPECT_TRUE(cgi.initialize(root_.file("zezoda.did"), body));
    // Follows the request flow for a controller outside the page table: the login session is
    // loaded before the page executes, and a Qmsy::Exception from either step becomes an error
    // answer that printResponse still prints.
    try {
        cgi.getLoginUser().loadSession(cgi.getRequest());
        cgi.executePage(page);
    } catch (const Qmsy::Exception& e) {
        cgi.answerError(e.message());
    }
    std::ostringstream out;
    cgi.printResponse(out);
    return answerOf(out.str());
}

void PageTest::expectAnswers(
    const std::vector<PageCase>& cases,
    const std::function<std::shared_ptr<Qmsy::CGI::PageController>()>& page) {
    for (const PageCase& c : cases) {
        // page() is called once per case, so each case gets a new controller and none carries
        // state into the next.
        const PageAnswer answer = page ? runPage(page(), c.request) : run(c.request);
        EXPECT_EQ(c.contentType, answer.contentType) << c.label;
        for (const std::string& text : c.holds) {
            EXPECT_TRUE(answer.holds(text)) << c.label << ": no [" << text << "] in\n"
                                            << answer.body;
        }
        for (const std::string& text : c.lacks) {
            EXPECT_FALSE(answer.holds(text)) << c.label << ": [" << text << "] in\n" << answer.body;
        }
    }
}

}  // namespace QmsyTest
