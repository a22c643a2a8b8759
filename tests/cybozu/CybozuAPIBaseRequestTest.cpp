/*
 * Tests how a request builds its HTTP request and SOAP envelope. build() fills the URI from the
 * INI file's BASE_PATH and the service row, then the method, header fields and body. It rejects a
 * row outside the table before any of these are set. Envelopes are also sent through
 * standin().exchange, and lastRequest() returns the server's record of what it read, with a list
 * of deviations under "problems".
 */
#include "client/cybozu/api/CybozuAPIBaseRequest.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "client/cybozu/api/CybozuAPIAuthRequest.h"
#include "client/cybozu/api/CybozuAPIAuthResponse.h"
#include "client/cybozu/api/CybozuAPIVersionsCommonRequest.h"
#include "client/cybozu/api/CybozuAPIVersionsCommonResponse.h"
#include "runtime/Ms932.h"
#include "tests/cybozu/CybozuFixture.h"

namespace {

using Qmsy::API::CybozuAPIAuthRequest;
using Qmsy::API::CybozuAPIAuthResponse;
using Qmsy::API::CybozuAPIVersionsCommonRequest;
using Qmsy::API::CybozuAPIVersionsCommonResponse;
using QmsyTest::cybozuUser;
using QmsyTest::textOf;

class CybozuAPIBaseRequestTest : public QmsyTest::CybozuTest {};

TEST_F(CybozuAPIBaseRequestTest, UriFollowsTheBasePathAndTheServiceRow) {
    const struct {
        const char* iniLine;
        int service;
        const char* uri;
    } cases[] = {
        {"", 0, "/cgi-bin/cbag/ag.cgi?page=PApiBase"},
        {"BASE_PATH=", 0, "/cgi-bin/cbag/ag.cgi?page=PApiBase"},
        {"BASE_PATH=/cgi-bin/x", 0, "/cgi-bin/x/ag.cgi?page=PApiBase"},
        {"", 1, "/cgi-bin/cbag/ag.cgi?page=PApiSchedule"},
        {"", 5, "/cgi-bin/cbag/ag.cgi?page=PApiMessage"},
        {"", 11, "/cgi-bin/cbag/ag.cgi?page=PApiUtil"},
    };
    // No INI file has been written yet, so the default base path is used.
    CybozuAPIVersionsCommonRequest noIni(cybozuUser("taro", "pw"), 0, "BaseGetUserVersions");
    noIni.build();
    // An empty BASE_PATH falls back to the same default, a set one replaces the whole base, and
    // the row picks the page name.
    EXPECT_EQ("/cgi-bin/cbag/ag.cgi?page=PApiBase", noIni.getURI()) << "no INI file";
    for (const auto& c : cases) {
        // Each case writes the INI file anew, so a case never sees the line of an earlier one.
        writeIni(c.iniLine);
        CybozuAPIVersionsCommonRequest request(cybozuUser("taro", "pw"), c.service, "X");
        request.build();
        EXPECT_EQ(c.uri, request.getURI()) << c.iniLine << " " << c.service;
    }
}

TEST_F(CybozuAPIBaseRequestTest, HeaderFieldsAreSetAndTheLengthIsTheBodys) {
    CybozuAPIAuthRequest request(cybozuUser("taro", "pw"));
    request.build();
    EXPECT_EQ("POST", request.getMethod());
    EXPECT_EQ("HTTP/1.1", request.getVersion());
    EXPECT_EQ("application/soap+xml", request.get("Content-Type"));
    EXPECT_EQ("BaseGetUsersByLoginName", request.get("action"));
    EXPECT_EQ("utf-8", request.get("charset"));
    EXPECT_EQ("Pellisync/2.26.4", request.get("User-Agent"));
    EXPECT_EQ("no-cache", request.get("Cache-Control"));
    EXPECT_EQ("no-cache", request.get("Pragma"));
    EXPECT_TRUE(request.getKeepAlive());
    // The length is the body's size in bytes, so multibyte text counts every byte.
    EXPECT_EQ(static_cast<std::streamsize>(request.getRequestBody().size()),
              request.getContentLength());
    // Offset 0 means the XML declaration comes first, with nothing before it.
    EXPECT_EQ(0u, request.getRequestBody().find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
}

TEST_F(CybozuAPIBaseRequestTest, ServiceRowOutsideTheTableThrowsBeforeAnythingIsSet) {
    // Rows -1 and 12 lie just outside the table; 11, the last valid row, is among the cases above.
    for (const int row : {-1, 12}) {
        CybozuAPIVersionsCommonRequest request(cybozuUser("taro", "pw"), row, "X");
        try {
            request.build();
            ADD_FAILURE() << row;
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(Qmsy::toMs932("不正な引数が指定されています"), e.what());
        }
        // These are the values before build, which shows that nothing was set when the row was
        // refused.
        EXPECT_EQ("/", request.getURI());
        EXPECT_EQ("GET", request.getMethod());
        EXPECT_FALSE(request.has("action"));
        EXPECT_TRUE(request.getRequestBody().empty());
        // The namespace lookup refuses the same row on its own.
        EXPECT_THROW(request.serviceNamespace(), std::invalid_argument);
    }
}

// The stand-in reads each envelope with Python's own XML parser and lists every deviation.
TEST_F(CybozuAPIBaseRequestTest, EnvelopeIsAcceptedByAnIndependentParser) {
    const struct {
        const char* login;
        const char* password;
        const char* parameters;
    } cases[] = {
        {"taro", "taro &<pass>", "<parameters><login_name>taro</login_name></parameters>"},
        {"山田", "", "<parameters><login_name>山田</login_name></parameters>"},
    };
    for (const auto& c : cases) {
        CybozuAPIAuthRequest request(cybozuUser(c.login, c.password));
        CybozuAPIAuthResponse response;
        standin().exchange(request, response);
        const picojson::object entry = lastRequest();
        // An empty list means the server's parser found nothing to report.
        EXPECT_EQ("[]", entry.at("problems").serialize()) << c.login;
        EXPECT_EQ(c.login, textOf(entry, "username"));
        EXPECT_EQ("accepted", textOf(entry, "credentials")) << c.login;
        EXPECT_EQ(c.parameters, textOf(entry, "parameters"));
        EXPECT_EQ("ok", response.getStatus()) << response.getMessage();
    }
    CybozuAPIAuthRequest escaped(cybozuUser("a&b<c", ""));
    escaped.build();
    EXPECT_NE(std::string::npos,
              escaped.getRequestBody().find("<Username>a&amp;b&lt;c</Username>"));
    EXPECT_NE(std::string::npos, escaped.getRequestBody().find("<Password/>"));
}

TEST_F(CybozuAPIBaseRequestTest, ExpiresIsOneDayAfterCreatedInEveryLocalZone) {
    // Zones with different offsets, including one whose daylight shift is half an hour, must not
    // change the UTC timestamps.
    for (const char* zone : {"UTC", "Asia/Tokyo", "America/New_York", "Australia/Lord_Howe"}) {
        QmsyTest::ScopedTimezone tz(zone);
        CybozuAPIVersionsCommonRequest request(cybozuUser("taro", "taro &<pass>"), 0,
                                               "BaseGetUserVersions");
        CybozuAPIVersionsCommonResponse response("user_item", "id");
        standin().exchange(request, response);
        const picojson::object entry = lastRequest();
        EXPECT_EQ("[]", entry.at("problems").serialize()) << zone;
        struct tm created {};
        struct tm expires {};
        ASSERT_NE(nullptr,
                  strptime(textOf(entry, "created").c_str(), "%Y-%m-%dT%H:%M:%SZ", &created));
        ASSERT_NE(nullptr,
                  strptime(textOf(entry, "expires").c_str(), "%Y-%m-%dT%H:%M:%SZ", &expires));
        // Both times are read as UTC with timegm, so the difference is exactly one day of 86400
        // seconds.
        EXPECT_EQ(86400, timegm(&expires) - timegm(&created)) << zone;
        // Created is within 60 seconds of the current time, so it is not shifted by the zone's
        // offset.
        EXPECT_LE(std::abs(timegm(&created) - std::time(nullptr)), 60) << zone;
    }
}

TEST_F(CybozuAPIBaseRequestTest, EmptyParametersStillCarryTheEmptyNamespace) {
    CybozuAPIVersionsCommonRequest request(cybozuUser("taro", "taro &<pass>"), 0,
                                           "BaseGetOrganizationVersions");
    CybozuAPIVersionsCommonResponse response("organization_item", "id");
    standin().exchange(request, response);
    // Even with no parameters the element declares an empty default namespace, and the server
    // reads it as an empty element.
    EXPECT_NE(std::string::npos, request.getRequestBody().find("<parameters xmlns=\"\"/>"));
    const picojson::object entry = lastRequest();
    EXPECT_EQ("[]", entry.at("problems").serialize());
    EXPECT_EQ("<parameters />", textOf(entry, "parameters"));
}

}  // namespace
