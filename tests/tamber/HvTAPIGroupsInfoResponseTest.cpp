/*
 * Tests the groups request and response used to read the group list page by page. The request's
 * buildBody produces the form body and also sets the Cookie and content length, so it must run
 * before those headers are read. The response's parse can be called once per reply page. It reads
 * status first and stops on "ng" or a non-object root. Otherwise it appends groups from
 * "list.item", whether that is one object or an array. The ids helper turns the collected groups
 * into bracketed ids so a whole list can be compared as one string.
 */
#include "client/tamber/api/HvTAPIGroupsInfoResponse.h"

#include <gtest/gtest.h>

#include "client/tamber/api/HvTAPIGroupsInfoRequest.h"
#include "tests/tamber/TamberFixture.h"

namespace {

using Qmsy::API::HvTAPIGroupsInfoRequest;
using Qmsy::API::HvTAPIGroupsInfoResponse;

// Joins ids as "[id]" so an empty list gives "" and order shows, e.g. "[1][2][3]".
std::string ids(const HvTAPIGroupsInfoResponse& response) {
    std::string result;
    for (const auto& group : response.getGroups()) {
        result += "[" + group.getId() + "]";
    }
    return result;
}

class HvTAPIGroupsInfoRequestTest : public QmsyTest::TamberTest {};

TEST_F(HvTAPIGroupsInfoRequestTest, BodyAsksForOnePageUnderTheParent) {
    HvTAPIGroupsInfoRequest request;
    EXPECT_EQ("/cgi-bin/hvtm/hvtmr.cgi", request.getURI());
    const std::string body = request.buildBody("s+1", "t", 200, 0, "");
    // The session id "s+1" is percent-encoded as s%2B1 in both the body and the cookie. The token
    // becomes a parameter named t with value 1, and an empty parent gives "pgid=".
    EXPECT_EQ("cmd=setcmdgroups&rssid=s%2B1&t=1&fldsort=SEQNO&pgid=&order=1&num=200&row=0", body);
    EXPECT_EQ("hvqSid=s%2B1", request.get("Cookie"));
    EXPECT_EQ(static_cast<std::streamsize>(body.size()), request.getContentLength());
    // Page size, row and parent pass through unchecked, even a negative row.
    EXPECT_EQ("cmd=setcmdgroups&rssid=s&t=1&fldsort=SEQNO&pgid=12&order=1&num=2&row=-4",
              request.buildBody("s", "t", 2, -4, "12"));
}

TEST(HvTAPIGroupsInfoResponseTest, ReadsEveryFormOfTheList) {
    const struct {
        const char* list;
        const char* ids;
    } cases[] = {
        {R"("list":{"item":{"id":"1"}})", "[1]"},
        {R"("list":{"item":[{"id":"1"},{"id":"2"},{"id":"3"}]})", "[1][2][3]"},
        {R"("list":{"item":[{"id":"1"},"two",{"id":"3"}]})", "[1][3]"},
        {R"("list":{})", ""},
        {R"("list":{"item":[]})", ""},
        {R"("list":[{"item":{"id":"1"}}])", ""},
        {R"("list":{"item":"1"})", ""},
        {R"("other":1)", ""},
    };
    for (const auto& c : cases) {
        HvTAPIGroupsInfoResponse response;
        response.parse(std::string(R"({"status":"ok",)") + c.list + "}");
        EXPECT_EQ("ok", response.getStatus()) << c.list;
        EXPECT_EQ(c.ids, ids(response)) << c.list;
    }
}

TEST(HvTAPIGroupsInfoResponseTest, GroupsTakeTheirMembersAsSent) {
    HvTAPIGroupsInfoResponse response;
    response.parse(
        R"({"status":"ok","allcnt":"2","list":{"item":[)"
        R"({"id":"4","Name":"営業部","Tel":"03-1","assigncount":"3"},{"id":5,"Name":"Dev"}]}})");
    const auto groups = response.getGroups();
    ASSERT_EQ(2u, groups.size());
    EXPECT_EQ("4", groups[0].getId());
    EXPECT_EQ("営業部", groups[0].getName());
    EXPECT_EQ("03-1", groups[0].getTel());
    EXPECT_EQ("3", groups[0].getAssignCount());
    EXPECT_TRUE(groups[0].getSubGroups().empty());
    EXPECT_EQ("5", groups[1].getId());
    EXPECT_EQ("", groups[1].getTel());
    EXPECT_EQ("", groups[1].getAssignCount());
    EXPECT_EQ(2, response.getAllCount());
}

TEST(HvTAPIGroupsInfoResponseTest, TotalOnlyFromAWholeNumber) {
    const struct {
        const char* allcnt;
        int32_t count;
    } cases[] = {
        {R"("12")", 12}, {R"("  12")", 12}, {R"("+12")", 12}, {R"("-1")", -1}, {"12", 12},
        {R"("")", 0},    {R"("12a")", 0},   {R"("1.5")", 0},  {R"("x")", 0},   {"null", 0},
    };
    for (const auto& c : cases) {
        HvTAPIGroupsInfoResponse response;
        response.parse(std::string(R"({"status":"ok","allcnt":)") + c.allcnt + "}");
        EXPECT_EQ(c.count, response.getAllCount()) << c.allcnt;
    }
}

TEST(HvTAPIGroupsInfoResponseTest, FurtherRepliesAppendAndKeepAnEarlierTotal) {
    HvTAPIGroupsInfoResponse response;
    response.parse(R"({"status":"ok","allcnt":"3","list":{"item":[{"id":"1"},{"id":"2"}]}})");
    // The second page appends its group, and its empty allcnt leaves the first page's total of 3
    // in place.
    response.parse(R"({"status":"ok","allcnt":"","list":{"item":{"id":"3"}}})");
    EXPECT_EQ("[1][2][3]", ids(response));
    EXPECT_EQ(3, response.getAllCount());
}

TEST(HvTAPIGroupsInfoResponseTest, AnNgReplyReadsNothingMore) {
    HvTAPIGroupsInfoResponse response;
    // After "ng" neither error text, total nor list is read, even though the reply holds all
    // three.
    response.parse(R"({"status":"ng","errorno":-1,"errormessage":"bad","allcnt":"5",)"
                   R"("list":{"item":{"id":"1"}}})");
    EXPECT_EQ("ng", response.getStatus());
    EXPECT_EQ("", response.getErrorMessage());
    EXPECT_EQ("", ids(response));
    EXPECT_EQ(0, response.getAllCount());

    HvTAPIGroupsInfoResponse unreadable;
    // A root that is not an object sets this parse error as the message and leaves the status
    // empty.
    unreadable.parse("[1]");
    EXPECT_EQ("", unreadable.getStatus());
    EXPECT_EQ("root is not object.", unreadable.getErrorMessage());
}

}  // namespace
