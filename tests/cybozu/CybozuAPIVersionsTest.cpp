// The base service's pairs: the login-name lookup and the versions listing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/cybozu/api/CybozuAPIAuthRequest.h"
#include "client/cybozu/api/CybozuAPIAuthResponse.h"
#include "client/cybozu/api/CybozuAPIVersionsCommonRequest.h"
#include "client/cybozu/api/CybozuAPIVersionsCommonResponse.h"
#include "tests/cybozu/CybozuFixture.h"

namespace {

using Qmsy::API::CybozuAPIAuthRequest;
using Qmsy::API::CybozuAPIAuthResponse;
using Qmsy::API::CybozuAPIVersionsCommonRequest;
using Qmsy::API::CybozuAPIVersionsCommonResponse;
using QmsyTest::cybozuUser;

// Wraps content in a SOAP 1.2 Body. It declares base and x as prefixes for two different namespace
// URIs so a test can name the same element under either one.
std::string body(const std::string& content) {
    return "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\" "
           "xmlns:base=\"urn:b\" xmlns:x=\"urn:x\"><soap:Body>" +
           content + "</soap:Body></soap:Envelope>";
}

// Cases: the id is the key of the first user element, ignoring later users and non-user siblings.
// A missing or empty key, or no user at all, gives status "ng" and an empty id.
TEST(CybozuAPIAuthResponseTest, UserIdIsTheKeyOfTheFirstUser) {
    const struct {
        std::string returns;
        const char* status;
        const char* userId;
    } cases[] = {
        {"<user key=\"7\"/><user key=\"8\"/>", "ok", "7"},
        {"<other/><user key=\"9\" name=\"n\"/>", "ok", "9"},
        {"<user name=\"no key\"/>", "ng", ""},
        {"<user key=\"\"/>", "ng", ""},
        {"", "ng", ""},
    };
    for (const auto& c : cases) {
        CybozuAPIAuthResponse response;
        response.parseEnvelope(body("<base:BaseGetUsersByLoginNameResponse><returns>" + c.returns +
                                    "</returns></base:BaseGetUsersByLoginNameResponse>"));
        EXPECT_EQ(c.status, response.getStatus()) << c.returns;
        EXPECT_EQ(c.userId, response.getUserId()) << c.returns;
    }
    // The same reply named with the x: prefix instead of base: is not recognised and gives "ng".
    CybozuAPIAuthResponse otherPrefix;
    otherPrefix.parseEnvelope(
        body("<x:BaseGetUsersByLoginNameResponse><returns><user key=\"1\"/>"
             "</returns></x:BaseGetUsersByLoginNameResponse>"));
    EXPECT_EQ("ng", otherPrefix.getStatus());
}

// Items are matched at any depth, including a user_item nested inside another, in document order.
// The x:user_item is left out, while an item lacking the attribute still adds an empty string.
TEST(CybozuAPIVersionsCommonResponseTest, ItemsAtAnyDepthInDocumentOrder) {
    const std::string reply = body(
        "<base:R><returns><user_item id=\"1\"/><group><user_item id=\"2\" version=\"v\">"
        "<user_item id=\"3\"/></user_item></group><organization_item id=\"o\"/>"
        "<x:user_item id=\"prefixed\"/><user_item/></returns></base:R>");
    CybozuAPIVersionsCommonResponse users("user_item", "id");
    users.parseEnvelope(reply);
    EXPECT_EQ("ok", users.getStatus());
    EXPECT_EQ((std::vector<std::string>{"1", "2", "3", ""}), users.getIds());

    // Same reply, other attribute: only the second user_item has version, so the other three
    // entries are empty.
    CybozuAPIVersionsCommonResponse versions("user_item", "version");
    versions.parseEnvelope(reply);
    EXPECT_EQ((std::vector<std::string>{"", "v", "", ""}), versions.getIds());

    // An empty returns element still parses as "ok", with no ids.
    CybozuAPIVersionsCommonResponse none("organization_item", "id");
    none.parseEnvelope(body("<base:R><returns/></base:R>"));
    EXPECT_EQ("ok", none.getStatus());
    EXPECT_TRUE(none.getIds().empty());
}

class CybozuAPIVersionsTest : public QmsyTest::CybozuTest {};

// The fixture reseeds the served state before each test, so the listings show the seeded users 1
// to 3 and organizations 10 and 11. Asking an organization listing for user_item finds nothing.
TEST_F(CybozuAPIVersionsTest, ListingsAndLookupsOfTheStandin) {
    const struct {
        const char* action;
        const char* item;
        std::vector<std::string> ids;
    } cases[] = {
        {"BaseGetUserVersions", "user_item", {"1", "2", "3"}},
        {"BaseGetOrganizationVersions", "organization_item", {"10", "11"}},
        {"BaseGetOrganizationVersions", "user_item", {}},
    };
    for (const auto& c : cases) {
        CybozuAPIVersionsCommonRequest request(cybozuUser("admin", "admin-pass"), 0, c.action);
        CybozuAPIVersionsCommonResponse response(c.item, "id");
        standin().exchange(request, response);
        EXPECT_EQ("ok", response.getStatus()) << c.action;
        EXPECT_EQ(c.ids, response.getIds()) << c.action << " " << c.item;
        // apiType and actionName report back the values passed to the request's constructor.
        EXPECT_EQ(0, request.apiType());
        EXPECT_EQ(c.action, request.actionName());
    }

    const struct {
        const char* login;
        const char* password;
        const char* userId;
    } lookups[] = {{"taro", "taro &<pass>", "2"}, {"山田", "", "3"}};
    for (const auto& c : lookups) {
        CybozuAPIAuthRequest request(cybozuUser(c.login, c.password));
        CybozuAPIAuthResponse response;
        standin().exchange(request, response);
        EXPECT_EQ("ok", response.getStatus()) << c.login;
        EXPECT_EQ(c.userId, response.getUserId()) << c.login;
    }
}

}  // namespace
