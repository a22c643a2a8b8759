/*
 * Tests how CgiRequest parses a CGI request from the process environment and an input stream. Each
 * case sets its variables through ScopedCgiEnv only while parse runs; the helper parsed then
 * returns the filled request. The cases cover query-string splitting, URL decoding, reading
 * CONTENT_LENGTH, bounded POST bodies, which method reads which part, cookie trimming and HTTPS
 * detection.
 */
#include "console/CgiRequest.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/console/ConsoleFixture.h"

namespace {

using Qmsy::CGI::CgiRequest;
using Params = CgiRequest::Params;
using QmsyTest::ScopedCgiEnv;

// The istringstream stands in for standard input. The scope ends before the caller inspects the
// request, so the accessors can only report what parse stored.
CgiRequest parsed(const std::map<std::string, std::string>& env, const std::string& body = "") {
    ScopedCgiEnv scoped(env);
    std::istringstream in(body);
    CgiRequest request;
    request.parse(in);
    return request;
}

struct QueryCase {
    const char* query;
    Params expected;
};

TEST(CgiRequestTest, QueryStringPieces) {
    // A repeated name keeps its last value, and text after a second '=' is dropped. Pieces without
    // '=' are skipped. A broken escape keeps what follows it: '%41%4' gives 'A%4', and '%zz' gives
    // 'zz'.
    const QueryCase cases[] = {
        {"", {}},
        {"page=am", {{"page", "am"}}},
        {"a=1&a=2", {{"a", "2"}}},
        {"a=b=c", {{"a", "b"}}},
        {"a=", {{"a", ""}}},
        {"=b", {{"", "b"}}},
        {"a&b=1&", {{"b", "1"}}},
        {"&&x=1&&", {{"x", "1"}}},
        {"x=%41%4", {{"x", "A%4"}}},
        {"x=%zz", {{"x", "zz"}}},
        {"x=1+2", {{"x", "1 2"}}},
        {"%70age=cs", {{"page", "cs"}}},
        {"uid=%8E%52%93%63&pass=p%26w%3Dd", {{"uid", "\x8E\x52\x93\x63"}, {"pass", "p&w=d"}}},
    };
    for (const QueryCase& c : cases) {
        const CgiRequest request = parsed({{"REQUEST_METHOD", "GET"}, {"QUERY_STRING", c.query}});
        EXPECT_TRUE(request.isGet());
        // The GET table is reached through its accessors only.
        for (const auto& [name, value] : c.expected) {
            EXPECT_TRUE(request.hasGetParam(name)) << c.query << " / " << name;
            EXPECT_EQ(value, request.getGetParam(name)) << c.query;
        }
        EXPECT_FALSE(request.hasGetParam("missing")) << c.query;
        // A GET request leaves the POST table empty, even though parsed always supplies an input
        // stream.
        EXPECT_TRUE(request.getPostParams().empty()) << c.query;
    }
}

TEST(CgiRequestTest, PiecesWithoutEqualsAreSkippedAndCountedNowhere) {
    const CgiRequest request = parsed({{"REQUEST_METHOD", "GET"}, {"QUERY_STRING", "a&page=am&"}});
    EXPECT_FALSE(request.hasGetParam("a"));
    // The skipped piece 'a' does not turn into an entry with an empty name either.
    EXPECT_FALSE(request.hasGetParam(""));
    EXPECT_EQ("am", request.getGetParam("page"));
}

// A '%' followed by two characters that are not both hex is dropped, and decoding carries on with
// those characters. So '%%41' drops the first '%' and then decodes '%41' to 'A'. A '%' with fewer
// than two characters after it is kept as it is. '%00' yields a real NUL byte.
TEST(CgiRequestTest, UrlDecodeTable) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"a+b", "a b"},
        {"%41", "A"},
        {"%4a%4A", "JJ"},
        {"%", "%"},
        {"%4", "%4"},
        {"x%", "x%"},
        {"%zz", "zz"},
        {"%4z", "4z"},
        {"%%41", "A"},
        {"%2B", "+"},
        {"%E3%81%82", "\xE3\x81\x82"},
        {"a%00b", std::string("a\0b", 3)},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(expected, CgiRequest::urlDecode(input)) << input;
    }
}

// Leading blanks and a sign are accepted, and reading stops at the first non-digit. Text with no
// digits gives 0. Values beyond the int32 range saturate at its limits.
TEST(CgiRequestTest, ContentLengthReadsLikeStrtol) {
    const std::pair<const char*, int32_t> cases[] = {
        {"", 0},
        {"abc", 0},
        {"0", 0},
        {"12", 12},
        {"  \t12", 12},
        {"+7", 7},
        {"-5", -5},
        {"12abc", 12},
        {"1 2", 1},
        {"99999999999", 2147483647},
        {"-99999999999", -2147483647 - 1},
        {"2147483647", 2147483647},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(expected, CgiRequest::parseContentLength(text)) << text;
    }
}

struct BodyCase {
    const char* contentLength;  // nullptr: not set
    std::string input;
    std::string expectedPage;
    bool expectedPagePresent;
};

// A body shorter than its announced length is still parsed, as with "10" and "page=am". A length
// of 4 reads only "page", which has no '='. A non-numeric, zero, negative or missing length reads
// no body. In the last case the body counts only up to the NUL byte, so 'x=1' after it is never
// seen.
TEST(CgiRequestTest, PostBodyIsReadUpToContentLength) {
    const BodyCase cases[] = {
        {"7", "page=cs&rest", "cs", true},
        {"10", "page", "", false},
        {"10", "page=am", "am", true},
        {"4", "page=am", "", false},
        {"abc", "page=am", "", false},
        {"0", "page=am", "", false},
        {"-3", "page=am", "", false},
        {nullptr, "page=am", "", false},
        {"30", std::string("page=am\0&x=1", 12), "am", true},
    };
    for (const BodyCase& c : cases) {
        std::map<std::string, std::string> env = {{"REQUEST_METHOD", "POST"}};
        if (c.contentLength != nullptr) {
            env["CONTENT_LENGTH"] = c.contentLength;
        }
        const CgiRequest request = parsed(env, c.input);
        EXPECT_EQ(c.expectedPagePresent, request.hasPostParam("page"))
            << (c.contentLength ? c.contentLength : "(unset)");
        EXPECT_EQ(c.expectedPage, request.getPostParam("page"));
        EXPECT_FALSE(request.hasPostParam("x"));
        // None of these lengths comes near MAX_BODY_LENGTH, so the too-large flag stays clear.
        EXPECT_FALSE(request.isBodyTooLarge());
    }
}

TEST(CgiRequestTest, ReadsNoMoreThanTheAnnouncedLength) {
    ScopedCgiEnv env({{"REQUEST_METHOD", "POST"}, {"CONTENT_LENGTH", "7"}});
    std::istringstream in("page=amNEXT");
    CgiRequest request;
    request.parse(in);
    EXPECT_EQ("am", request.getPostParam("page"));
    std::string rest;
    in >> rest;
    EXPECT_EQ("NEXT", rest);
}

TEST(CgiRequestTest, BodyAboveTheBoundIsNotRead) {
    // The body is MAX_BODY_LENGTH + 8 bytes long, enough for both announced lengths below.
    const std::string body = "page=am&" + std::string(CgiRequest::MAX_BODY_LENGTH, 'x');
    {
        ScopedCgiEnv env({{"REQUEST_METHOD", "POST"},
                          {"CONTENT_LENGTH", std::to_string(CgiRequest::MAX_BODY_LENGTH + 1)}});
        std::istringstream in(body);
        CgiRequest request;
        request.parse(in);
        EXPECT_TRUE(request.isBodyTooLarge());
        EXPECT_TRUE(request.getPostParams().empty());
        EXPECT_EQ(0, in.tellg()) << "nothing may be read";
    }
    {
        ScopedCgiEnv env({{"REQUEST_METHOD", "POST"},
                          {"CONTENT_LENGTH", std::to_string(CgiRequest::MAX_BODY_LENGTH)}});
        std::istringstream in(body);
        CgiRequest request;
        request.parse(in);
        EXPECT_FALSE(request.isBodyTooLarge());
        EXPECT_EQ("am", request.getPostParam("page"));
    }
}

TEST(CgiRequestTest, MethodDecidesWhichPartIsRead) {
    const std::map<std::string, std::string> base = {
        {"QUERY_STRING", "page=uhl"}, {"CONTENT_LENGTH", "7"}, {"HTTP_COOKIE", "a=1"}};
    struct Case {
        const char* method;  // nullptr: not set
        bool get;
        bool post;
    };
    // Only the exact, case-sensitive "GET" reads the query string, and only "POST" reads the body.
    // Any other method, or none, reads neither part.
    const Case cases[] = {
        {"GET", true, false},  {"POST", false, true},  {"HEAD", false, false},
        {"get", false, false}, {"Post", false, false}, {nullptr, false, false},
    };
    for (const Case& c : cases) {
        auto env = base;
        if (c.method != nullptr) {
            env["REQUEST_METHOD"] = c.method;
        }
        const CgiRequest request = parsed(env, "page=cs");
        const char* label = c.method ? c.method : "(unset)";
        EXPECT_EQ(c.get, request.isGet()) << label;
        EXPECT_EQ(c.post, request.isPost()) << label;
        EXPECT_EQ(c.get, request.hasGetParam("page")) << label;
        EXPECT_EQ(c.post, request.hasPostParam("page")) << label;
        // The cookie header is parsed whatever the method, including when REQUEST_METHOD is unset.
        EXPECT_EQ("1", request.getCookie("a")) << "cookies are read for every method: " << label;
    }
}

TEST(CgiRequestTest, CookiesAreTrimmedAfterDecoding) {
    const CgiRequest request = parsed(
        {{"REQUEST_METHOD", "GET"},
         {"HTTP_COOKIE", "hvqSid=abc; sync_session = 0123-id \t;x=%20y%20;flag;a=1;a=2; e="}});
    EXPECT_EQ("0123-id", request.getCookie("sync_session"));
    EXPECT_EQ("abc", request.getCookie("hvqSid"));
    EXPECT_EQ("y", request.getCookie("x"));
    EXPECT_EQ("2", request.getCookie("a"));
    EXPECT_TRUE(request.hasCookie("e"));
    EXPECT_EQ("", request.getCookie("e"));
    EXPECT_FALSE(request.hasCookie("flag"));
    EXPECT_FALSE(request.hasCookie("missing"));
}

TEST(CgiRequestTest, HttpsIsTakenFromTheServer) {
    // HTTPS counts only with the value "on", while REQUEST_SCHEME "https" counts on its own.
    const std::pair<std::map<std::string, std::string>, bool> cases[] = {
        {{}, false},
        {{{"HTTPS", "on"}}, true},
        {{{"HTTPS", "off"}}, false},
        {{{"HTTPS", ""}}, false},
        {{{"REQUEST_SCHEME", "https"}}, true},
        {{{"REQUEST_SCHEME", "http"}}, false},
    };
    for (const auto& [env, expected] : cases) {
        auto all = env;
        all["REQUEST_METHOD"] = "GET";
        EXPECT_EQ(expected, parsed(all).isHttps());
    }
}

TEST(CgiRequestTest, GetEnvGivesEmptyTextWhenUnset) {
    ScopedCgiEnv env(std::map<std::string, std::string>{{"HTTP_HOST", "example"}});
    // getEnv is static and reads the live environment, not a parsed request. An unset variable
    // comes back as empty text.
    EXPECT_EQ("example", CgiRequest::getEnv("HTTP_HOST"));
    EXPECT_EQ("", CgiRequest::getEnv("SCRIPT_NAME"));
}

}  // namespace
