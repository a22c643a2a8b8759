#include "console/CGI.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/console/ConsoleFixture.h"

namespace {

using Qmsy::CGI::CGI;

class CGITest : public QmsyTest::ConsoleTest {
  protected:
    // A CGI object over a request with these variables (and no body).
    void start(CGI& cgi, const std::map<std::string, std::string>& env) {
        QmsyTest::ScopedCgiEnv scoped(env);
        std::istringstream none;
        ASSERT_TRUE(cgi.initialize(root_.file("zezoda.did"), none));
    }
};

TEST(CGIPathTest, ParentDirectory) {
    const std::pair<const char*, const char*> cases[] = {
        {"/srv/cgi-bin/zezoda.did", "/srv/cgi-bin"},
        {"/zezoda.did", "/"},
        {"zezoda.did", ""},
        {"./zezoda.did", "."},
        {"cgi/zezoda.did", "cgi"},
        {"", ""},
    };
    for (const auto& [path, expected] : cases) {
        EXPECT_EQ(expected, CGI::parentDirectory(path)) << path;
    }
}

TEST_F(CGITest, PageCodeComesFromTheMethodsOwnParameters) {
    const struct {
        std::map<std::string, std::string> env;
        const char* expected;
    } cases[] = {
        {{{"REQUEST_METHOD", "GET"}, {"QUERY_STRING", "page=aul&x=1"}}, "aul"},
        {{{"REQUEST_METHOD", "GET"}, {"QUERY_STRING", "x=1"}}, ""},
        {{{"REQUEST_METHOD", "POST"}, {"QUERY_STRING", "page=uhl"}}, ""},
        {{{"REQUEST_METHOD", "HEAD"}, {"QUERY_STRING", "page=uhl"}}, ""},
        {{{"QUERY_STRING", "page=uhl"}}, ""},
    };
    for (const auto& c : cases) {
        CGI cgi;
        start(cgi, c.env);
        EXPECT_EQ(c.expected, cgi.pickupPageParam());
    }
    EXPECT_NE(std::string::npos, logText().find("page: aul"));
    EXPECT_NE(std::string::npos, logText().find("iniPath: " + root_.file("qmsy/bin/qmsy.ini")));
}

TEST_F(CGITest, GroupwareCookies) {
    const struct {
        const char* cookies;
        bool expected;
        const char* logLine;
    } cases[] = {
        {"hvqSid=a; hvqToken=b", true, nullptr},
        {"hvqToken=b", false, "hvqSid is not defined in cookie."},
        {"hvqSid=; hvqToken=b", false, "hvqSid is not defined in cookie."},
        {"hvqSid=a", false, "hvqStoken is not defined in cookie."},
    };
    for (const auto& c : cases) {
        CGI cgi;
        start(cgi, {{"REQUEST_METHOD", "GET"}, {"HTTP_COOKIE", c.cookies}});
        EXPECT_EQ(c.expected, cgi.checkGroupwareCookies()) << c.cookies;
        if (c.logLine != nullptr) {
            EXPECT_NE(std::string::npos, logText().find(c.logLine)) << c.cookies;
        }
    }
}

TEST_F(CGITest, AnswerIsHeaderLinesEmptyLineBodyAndLineFeed) {
    CGI cgi;
    start(cgi, {{"REQUEST_METHOD", "GET"}});
    cgi.getResponse().addHeader("Set-Cookie: sync_session=x");
    cgi.getResponse().addHeader("");
    cgi.getResponse().setBody("body");
    std::ostringstream out;
    cgi.printResponse(out);
    EXPECT_EQ(
        "Referrer-Policy: no-referrer\nCache-Control: no-store\nSet-Cookie: sync_session=x\n\n\n"
        "body\n",
        out.str());
}

}  // namespace
