/*
 * Checks the console's output helpers: the content-type header lines and CGI name, the JSON status
 * answers, and JSON quoting of MS932 messages. The round-trip test converts each answer to UTF-8
 * and parses it with picojson, so every escape must give back the original text.
 */
#include "console/PageOutput.h"

#include <gtest/gtest.h>
#include <picojson.h>

#include "runtime/Ms932.h"

using Qmsy::fromMs932;
using Qmsy::toMs932;

namespace {

using namespace Qmsy::CGI;

// The message member of a JSON error answer, read back as UTF-8.
std::string messageOf(const std::string& sjisJson) {
    picojson::value value;
    const std::string error = picojson::parse(value, fromMs932(sjisJson));
    EXPECT_EQ("", error) << sjisJson;
    EXPECT_EQ("error", value.get("status").to_str());
    return value.get("message").to_str();
}

TEST(PageOutputTest, HeaderLinesAndName) {
    EXPECT_EQ("Content-Type: text/html; charset=Shift_JIS", htmlContentType());
    EXPECT_EQ("Content-Type: application/json; charset=Shift-JIS", jsonContentType());
    EXPECT_EQ("zezoda.did", getCgiName());
}

TEST(PageOutputTest, EmptyMessageIsSuccess) {
    EXPECT_EQ("{\"status\":\"success\"}", jsonStatus(""));
    // A success answer is exactly the 20 bytes {"status":"success"}.
    EXPECT_EQ(20u, jsonSuccess().size());
}

TEST(PageOutputTest, ErrorAnswerKeepsMs932AndIsValidJson) {
    const std::string message = toMs932("ユーザが指定されていません。");
    EXPECT_EQ("{\"status\":\"error\",\"message\":\"" + message + "\"}", jsonStatus(message));
}

TEST(PageOutputTest, MessagesRoundTripThroughJson) {
    // Each message holds quotes, backslashes, control characters or markup that must be escaped in
    // JSON; the answer must also carry no raw '<' or line feed.
    const std::string cases[] = {
        "say \"hi\"",     "back\\slash", "line\nbreak\ttab\r", std::string("bell\x07"),
        "</script><b>&'",
        "ソ表能",  // second bytes 0x5C in MS932
    };
    for (const std::string& utf8 : cases) {
        const std::string answer = jsonError(toMs932(utf8));
        EXPECT_EQ(utf8, messageOf(answer)) << answer;
        EXPECT_EQ(std::string::npos, answer.find('<'));
        EXPECT_EQ(std::string::npos, answer.find('\n'));
    }
}

TEST(PageOutputTest, QuoteBecomesBackslashQuote) {
    EXPECT_EQ("{\"status\":\"error\",\"message\":\"a\\\"b\"}", jsonStatus("a\"b"));
    EXPECT_EQ("\"a\\\"b\"", jsonString("a\"b"));
    EXPECT_EQ("\"\"", jsonString(""));
}

TEST(PageOutputTest, TwoByteCharactersWithBackslashBytesStayWhole) {
    const std::string so = toMs932("ソ");
    // The second byte of ソ in MS932 is a backslash; the answer must keep both bytes untouched
    // rather than escape that byte as a JSON backslash.
    ASSERT_EQ("\x83\x5C", so);
    EXPECT_EQ("{\"status\":\"error\",\"message\":\"" + so + "\"}", jsonError(so));
}

}  // namespace
