/*
 * Checks that the user-count request always asks for one row from row 0 of the given group, and
 * that the response takes its count only from allcnt of an ok reply.
 */
#include "client/tamber/api/HvTAPIUsersCountResponse.h"

#include <gtest/gtest.h>

#include "client/tamber/api/HvTAPIUsersCountRequest.h"
#include "tests/tamber/TamberFixture.h"

namespace {

using Qmsy::API::HvTAPIUsersCountRequest;
using Qmsy::API::HvTAPIUsersCountResponse;

class HvTAPIUsersCountRequestTest : public QmsyTest::TamberTest {};

TEST_F(HvTAPIUsersCountRequestTest, BodyAlwaysAsksForOneRowFromTheFirst) {
    for (const char* group : {"all", "0", "17"}) {
        HvTAPIUsersCountRequest request;
        EXPECT_EQ(std::string("cmd=setcmdusers&rssid=s&t=1&fldsort=SEQNO&gid=") + group +
                      "&order=1&num=1&row=0",
                  request.buildBody("s", "t", group));
        EXPECT_EQ("hvqSid=s", request.get("Cookie"));
    }
}

// " +7" reads as 7 while "7 users" gives 0, so leading blanks and a sign are accepted but trailing
// text is not. An ng reply gives 0, and the error text stays empty even when an errormessage is
// present.
TEST(HvTAPIUsersCountResponseTest, CountIsTheTotalOfAnOkReply) {
    const struct {
        const char* body;
        const char* status;
        int32_t count;
    } cases[] = {
        {R"({"status":"ok","allcnt":"7","list":{"item":{"id":"1"}}})", "ok", 7},
        {R"({"status":"ok","allcnt":" +7"})", "ok", 7},
        {R"({"status":"ok","allcnt":"7 users"})", "ok", 0},
        {R"({"status":"ok"})", "ok", 0},
        {R"({"status":"ng","errorno":-1,"errormessage":"x","allcnt":"7"})", "ng", 0},
    };
    for (const auto& c : cases) {
        HvTAPIUsersCountResponse response;
        response.parse(c.body);
        EXPECT_EQ(c.status, response.getStatus()) << c.body;
        EXPECT_EQ(c.count, response.getCount()) << c.body;
        EXPECT_EQ("", response.getErrorMessage()) << c.body;
    }
    HvTAPIUsersCountResponse twice;
    twice.parse(R"({"status":"ok","allcnt":"7"})");
    // An empty allcnt in the second reply gives 0 rather than the 7 kept from the first.
    twice.parse(R"({"status":"ok","allcnt":""})");
    EXPECT_EQ(0, twice.getCount()) << "an ok reply starts the count again";
}

}  // namespace
