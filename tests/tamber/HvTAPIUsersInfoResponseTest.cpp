/*
 * Checks the body of the user-list request for one page, and how the response collects users over
 * several replies while keeping only the last reply's total.
 */
#include "client/tamber/api/HvTAPIUsersInfoResponse.h"

#include <gtest/gtest.h>

#include "client/tamber/api/HvTAPIUsersInfoRequest.h"
#include "tests/tamber/TamberFixture.h"

namespace {

using Qmsy::API::HvTAPIUsersInfoRequest;
using Qmsy::API::HvTAPIUsersInfoResponse;

class HvTAPIUsersInfoRequestTest : public QmsyTest::TamberTest {};

TEST_F(HvTAPIUsersInfoRequestTest, BodyAsksForOnePageOfTheGroup) {
    HvTAPIUsersInfoRequest request;
    EXPECT_EQ("/cgi-bin/hvtm/hvtmr.cgi", request.getURI());
    // The arguments are session, token, page size, first row, group, sort field and order; 30 and
    // 50 become num=30 and row=50.
    const std::string body = request.buildBody("s", "t", 30, 50, "all", "SEQNO", "1");
    EXPECT_EQ("cmd=setcmdusers&rssid=s&t=1&fldsort=SEQNO&gid=all&order=1&num=30&row=50", body);
    EXPECT_EQ(static_cast<std::streamsize>(body.size()), request.getContentLength());
    EXPECT_EQ("hvqSid=s", request.get("Cookie"));
}

// Only id and name are taken from each item: level stays empty even when given, the sync id stays
// -1, and an item without an id still becomes a user with an empty id.
TEST(HvTAPIUsersInfoResponseTest, UsersHoldIdAndNameOnly) {
    HvTAPIUsersInfoResponse response;
    response.parse(R"({"status":"ok","allcnt":"9","list":{"item":[)"
                   R"({"id":"3","Name":"山田 太郎","level":"1"},{"Name":"X"}]}})");
    const auto users = response.getUsers();
    ASSERT_EQ(2u, users.size());
    EXPECT_EQ("3", users[0].getId());
    EXPECT_EQ("山田 太郎", users[0].getName());
    EXPECT_EQ("", users[0].getLevel());
    EXPECT_EQ(-1, users[0].getSyncUsersId());
    EXPECT_EQ("", users[1].getId());
    EXPECT_EQ(9, response.getAllCount());
}

// Each ok reply appends its users and replaces the total with its own allcnt, so "x" gives 0.
TEST(HvTAPIUsersInfoResponseTest, FurtherRepliesAppendAndTakeTheirOwnTotal) {
    HvTAPIUsersInfoResponse response;
    response.parse(R"({"status":"ok","allcnt":"3","list":{"item":[{"id":"1"},{"id":"2"}]}})");
    response.parse(R"({"status":"ok","allcnt":"x","list":{"item":{"id":"3"}}})");
    ASSERT_EQ(3u, response.getUsers().size());
    EXPECT_EQ("3", response.getUsers()[2].getId());
    EXPECT_EQ(0, response.getAllCount()) << "the total of the last reply alone";
    // Text that is not JSON sets the total to 0 but keeps the three users already read.
    response.parse("not json");
    EXPECT_EQ(0, response.getAllCount());
    EXPECT_EQ(3u, response.getUsers().size());
}

// With status ng neither users nor an error text are read, though the reply holds a list and an
// errormessage.
TEST(HvTAPIUsersInfoResponseTest, AnNgReplyReadsNothingMore) {
    HvTAPIUsersInfoResponse response;
    response.parse(R"({"status":"ng","errorno":-110,"errormessage":"no","allcnt":"2",)"
                   R"("list":{"item":{"id":"1"}}})");
    EXPECT_EQ("ng", response.getStatus());
    EXPECT_EQ("", response.getErrorMessage());
    EXPECT_TRUE(response.getUsers().empty());
}

}  // namespace
