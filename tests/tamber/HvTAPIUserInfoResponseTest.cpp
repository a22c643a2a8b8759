/*
 * Checks the user-info request's URI and body, and how its response reads the user's name and
 * level and builds the error text.
 */
#include "client/tamber/api/HvTAPIUserInfoResponse.h"

#include <gtest/gtest.h>

#include "client/tamber/api/HvTAPIUserInfoRequest.h"
#include "runtime/Ms932.h"
#include "tests/tamber/TamberFixture.h"

namespace {

using Qmsy::API::HvTAPIUserInfoRequest;
using Qmsy::API::HvTAPIUserInfoResponse;

class HvTAPIUserInfoRequestTest : public QmsyTest::TamberTest {};

TEST_F(HvTAPIUserInfoRequestTest, BodyNamesTheUser) {
    HvTAPIUserInfoRequest request;
    EXPECT_EQ("/cgi-bin/hvtm/wmconf.cgi", request.getURI());
    // The token "t" becomes a field name with the value 1, and the id comes last.
    EXPECT_EQ("cmd=constructmsetcmduserinfo&rssid=s&t=1&id=42", request.buildBody("s", "t", "42"));
}

// Level is read whether it comes as a number or as a text. On "ng" the name is not read, and an
// error text is set only when errormessage is present: the error number plus the message without
// <br>, in Ms932.
TEST(HvTAPIUserInfoResponseTest, ReadsNameAndLevel) {
    const struct {
        const char* body;
        const char* status;
        const char* name;
        const char* level;
        std::string error;
    } cases[] = {
        {R"({"status":"ok","Name":"管理 花子","level":1})", "ok", "管理 花子", "1", ""},
        {R"({"status":"ok","level":"0"})", "ok", "", "0", ""},
        {R"({"status":"ng","errorno":-20})", "ng", "", "", ""},
        {R"({"status":"ng","errorno":-20,"errormessage":"無し<br>です","Name":"x"})", "ng", "", "",
         Qmsy::toMs932("エラーコード -20：無しです")},
    };
    for (const auto& c : cases) {
        HvTAPIUserInfoResponse response;
        response.parse(c.body);
        EXPECT_EQ(c.status, response.getStatus()) << c.body;
        EXPECT_EQ(c.name, response.getName()) << c.body;
        EXPECT_EQ(c.level, response.getLevel()) << c.body;
        EXPECT_EQ(c.error, response.getErrorMessage()) << c.body;
    }
}

}  // namespace
