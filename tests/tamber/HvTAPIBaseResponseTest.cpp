/*
 * Checks how HvTAPIBaseResponse::parse turns a reply body into a status, an error text and named
 * members, and that stripLineBreakTags removes only line-break tags. Each case parses a body into
 * the fixture's MembersResponse and compares getBody, getStatus and getErrorMessage. The expected
 * error texts are converted to MS932 before comparing. One test shows that a body the JSON reader
 * refuses does not reset a status set beforehand.
 */
#include "client/tamber/api/HvTAPIBaseResponse.h"

#include <gtest/gtest.h>

#include "runtime/Ms932.h"
#include "tests/tamber/TamberFixture.h"

namespace {

using QmsyTest::MembersResponse;

TEST(HvTAPIBaseResponseTest, ReadsStatusAndErrorOfEveryReply) {
    // Error texts are given in UTF-8 here and expected in MS932.
    const struct {
        std::string body;
        std::string status;
        std::string error;
    } cases[] = {
        {R"({"status":"ok"})", "ok", ""},
        {R"({"status":"ng","errorno":-110,"errormessage":"a<br>b<BR />c"})", "ng",
         "エラーコード -110：abc"},
        {R"({"status":"ng","errorno":"-110","errormessage":"見られません<br/>"})", "ng",
         "エラーコード -110：見られません"},
        {R"({"status":"ng","errorno":-1})", "ng", ""},
        {R"({"status":"ng","errormessage":"x"})", "ng", ""},
        {R"({"status":"ng","errorno":null,"errormessage":1.5})", "ng", "エラーコード null：1.5"},
        {R"({"status":true})", "true", ""},
        {R"({"status":"busy","errorno":-1,"errormessage":"x"})", "busy", ""},
        {R"({"status":"ok","id":1e999})", "", "value refused by the JSON reader."},
        {R"({"status":"ng","errorno":-1e400,"errormessage":"x"})", "",
         "value refused by the JSON reader."},
        {"[1]", "", "root is not object."},
        {R"({"x":1})", "", "status is not found."},
        {"", "", "syntax error at line 1 near: "},
        {"{\"status\" \"ok\"}\n{}", "", "syntax error at line 1 near: \"ok\"}"},
        {"{\"status\":\n\"ok\",\t\x01]}\nnext", "", "syntax error at line 2 near: ]}"},
    };
    for (const auto& c : cases) {
        MembersResponse response;
        response.parse(c.body);
        // The body is kept as given, even when it is empty or cannot be parsed.
        EXPECT_EQ(c.body, response.getBody());
        EXPECT_EQ(c.status, response.getStatus()) << c.body;
        // The expected text is written in UTF-8 in the source, so it is converted before being
        // compared with the MS932 message.
        EXPECT_EQ(Qmsy::toMs932(c.error), response.getErrorMessage()) << c.body;
    }
}

// Each member is read as text: a number in its shortest form, so 1e20 reads as "1e+20"; null as
// "null"; an array as "array"; and an absent member as empty.
TEST(HvTAPIBaseResponseTest, MembersOfAnOkReplyAreReadInTheirTextForm) {
    MembersResponse response({"id", "rssid", "STOKEN", "Name", "big", "list", "missing"});
    response.parse(R"({"status":"ok","id":12,"rssid":"s+1","STOKEN":1.5,"Name":null,"big":1e20,)"
                   R"("list":[1]})");
    EXPECT_EQ("12", response.member("id"));
    EXPECT_EQ("s+1", response.member("rssid"));
    EXPECT_EQ("1.5", response.member("STOKEN"));
    EXPECT_EQ("null", response.member("Name"));
    EXPECT_EQ("1e+20", response.member("big"));
    EXPECT_EQ("array", response.member("list"));
    EXPECT_EQ("", response.member("missing"));
}

// A failed parse sets only the error text and leaves the status from setStatus in place.
TEST(HvTAPIBaseResponseTest, AnUnreadableReplyLeavesAnEarlierStatus) {
    MembersResponse response;
    response.setStatus("ng");
    response.parse("<html>");
    EXPECT_EQ("ng", response.getStatus());
    EXPECT_EQ("syntax error at line 1 near: <html>", response.getErrorMessage());
}

// Matching ignores case and allows spaces, tabs, CR and LF before "/>", but not between "/" and
// ">". Other tags, including "<brx>", stay. There is a single pass: in "<br<br>>" the inner tag is
// removed and the joined "<br>" left behind is kept.
TEST(HvTAPIBaseResponseTest, StripsLineBreakTagsOnly) {
    const struct {
        const char* text;
        const char* stripped;
    } cases[] = {
        {"plain", "plain"},     {"a<br>b<BR>c<Br/>d<bR \t\r\n/>e", "abcde"},
        {"<br / >", "<br / >"}, {"<b>bold</b><brx>", "<b>bold</b><brx>"},
        {"<br<br>>", "<br>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.stripped, Qmsy::API::HvTAPIBaseResponse::stripLineBreakTags(c.text)) << c.text;
    }
}

}  // namespace
