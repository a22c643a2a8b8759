/*
 * Checks three things: the form body that HvTAPIMemoEntryRequest builds for a memo, the id that
 * HvTAPIMemoEntryResponse reads from a JSON reply, and the text that HvTMemo prints. Each request
 * case calls buildBody with session "s" and token "t". It then compares the whole body, the
 * content length, the session cookie and the fixed CGI path. The expected bodies show that unset
 * fields are left out, that values are percent-encoded, and that each otherTo entry becomes its
 * own repeated otherto field.
 */
#include "client/tamber/api/HvTAPIMemoEntryRequest.h"

#include <gtest/gtest.h>

#include <sstream>

#include "client/tamber/api/HvTAPIMemoEntryResponse.h"
#include "runtime/Ms932.h"
#include "tests/tamber/TamberFixture.h"

namespace {

using Qmsy::API::HvTAPIMemoEntryRequest;
using Qmsy::API::HvTAPIMemoEntryResponse;
using Qmsy::Entity::HvTMemo;

class HvTAPIMemoEntryRequestTest : public QmsyTest::TamberTest {};

TEST_F(HvTAPIMemoEntryRequestTest, BodyHoldsTheFieldsThatAreSet) {
    HvTMemo full;
    full.setWhom("w");
    full.setReqId("r");
    full.setReqDetail("d e");
    full.setMemo("m&1\n2");
    full.setTel("03");
    // otherTo keeps its entries in text order, so "12" is emitted before "3".
    full.otherTo = {"12", "3"};
    HvTMemo notice;
    notice.setReqDetail("設定");
    notice.setMemo("x");
    notice.otherTo = {"5"};
    HvTMemo noRecipient;
    noRecipient.setMemo("x");
    HvTMemo emptyRecipient;
    emptyRecipient.setMemo("x");
    // A single empty recipient still produces an empty otherto field, unlike a memo with no
    // recipients at all.
    emptyRecipient.otherTo = {""};
    const struct {
        const HvTMemo* memo;
        const char* fields;
    } cases[] = {
        {&full, "&whom=w&reqid=r&reqdetail=d%20e&memo=m%261%0A2&Tel=03&otherto=12&otherto=3"},
        {&notice, "&reqdetail=%E8%A8%AD%E5%AE%9A&memo=x&otherto=5"},
        {&noRecipient, "&memo=x"},
        {&emptyRecipient, "&memo=x&otherto="},
    };
    for (const auto& c : cases) {
        HvTAPIMemoEntryRequest request;
        const std::string body = request.buildBody("s", "t", *c.memo);
        EXPECT_EQ(std::string("cmd=memocmdentry&rssid=s&t=1") + c.fields, body);
        // The content length must equal the size of the body just built, so buildBody records it
        // as a side effect.
        EXPECT_EQ(static_cast<std::streamsize>(body.size()), request.getContentLength());
        EXPECT_EQ("hvqSid=s", request.get("Cookie"));
        EXPECT_EQ("/cgi-bin/hvtm/hvtmr.cgi", request.getURI());
    }
}

// A numeric id comes back as its decimal text and a missing id as empty. An ng reply yields no id
// even when the reply carries one.
TEST(HvTAPIMemoEntryResponseTest, IdInItsTextForm) {
    const struct {
        const char* body;
        const char* status;
        const char* id;
    } cases[] = {
        {R"({"status":"ok","id":"m-5"})", "ok", "m-5"},
        {R"({"status":"ok","id":5})", "ok", "5"},
        {R"({"status":"ok"})", "ok", ""},
        {R"({"status":"ng","errorno":-30,"errormessage":"x","id":"5"})", "ng", ""},
    };
    for (const auto& c : cases) {
        HvTAPIMemoEntryResponse response;
        response.parse(c.body);
        EXPECT_EQ(c.status, response.getStatus()) << c.body;
        EXPECT_EQ(c.id, response.getId()) << c.body;
    }
}

TEST(HvTMemoTest, TextFormShowsTheFormFieldsInMs932) {
    HvTMemo memo;
    // A fresh memo prints every field empty and otherTo as an empty pair of braces.
    EXPECT_EQ("{id=, whom=, reqId=, reqDetail=, memo=, tel=, otherTo={}}",
              (std::ostringstream() << memo).str());
    memo.setId("9");
    memo.setWhom("山田");
    memo.setReqId("r");
    memo.setReqDetail("設定");
    memo.setMemo("本文");
    memo.setTel("03");
    // These are assigned as 3 then 12 but printed as 12,3, because otherTo is ordered as text
    // rather than by insertion.
    memo.otherTo = {"3", "12"};
    std::ostringstream out;
    out << memo;
    // Non-ASCII values are converted to MS932 when printed, so the expectation builds them with
    // toMs932.
    EXPECT_EQ("{id=9, whom=" + Qmsy::toMs932("山田") +
                  ", reqId=r, reqDetail=" + Qmsy::toMs932("設定") +
                  ", memo=" + Qmsy::toMs932("本文") + ", tel=03, otherTo={12,3}}",
              out.str());
}

}  // namespace
