/*
 * Checks HvTAPIBaseRequest's form and cookie encoding, its fixed request line and headers, the
 * base path read from the INI file on each construction, and how refreshSession rewrites a body's
 * session part, using the fixture's request subclasses.
 */
#include "client/tamber/api/HvTAPIBaseRequest.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/tamber/TamberFixture.h"

namespace {

using Qmsy::API::HvTAPIBaseRequest;

class HvTAPIBaseRequestTest : public QmsyTest::TamberTest {};

// Letters, digits, "-._~" and the listed reserved characters stay as they are. Everything else,
// each byte of a multi-byte UTF-8 character included, becomes % and two upper-case hex digits, and
// a space becomes %20, not +.
TEST(HvTAPIBaseRequestEncodingTest, EncodesFormValuesByteByByte) {
    const struct {
        std::string value;
        std::string encoded;
    } cases[] = {
        {"", ""},
        {"a b&c=d+e/f", "a%20b%26c%3Dd%2Be/f"},
        {"あ", "%E3%81%82"},
        {"100%", "100%25"},
        {"AZaz09-._~", "AZaz09-._~"},
        {"!#$'()*,/:;?[]@", "!#$'()*,/:;?[]@"},
        {"<>{}|\\\"^`", "%3C%3E%7B%7D%7C%5C%22%5E%60"},
        {std::string("\0\t\r\n\x1f\x7f\xff", 7), "%00%09%0D%0A%1F%7F%FF"},
        {"{\"k\":\"v\"}", "%7B%22k%22:%22v%22%7D"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.encoded, HvTAPIBaseRequest::encodeParam(c.value)) << c.value;
    }
}

TEST(HvTAPIBaseRequestEncodingTest, SessionSuffixEncodesIdAndToken) {
    // An empty id and an empty token still give the whole suffix; the token is a parameter name
    // whose value is 1.
    EXPECT_EQ("&rssid=&=1", HvTAPIBaseRequest::sessionSuffix("", ""));
    EXPECT_EQ("&rssid=a%2Bb/%3D&t%26k=1", HvTAPIBaseRequest::sessionSuffix("a+b/=", "t&k"));
}

TEST_F(HvTAPIBaseRequestTest, NewRequestHasTheFixedRequestLineAndHeaders) {
    QmsyTest::CertifyRequest request;
    EXPECT_EQ("POST", request.getMethod());
    EXPECT_EQ("HTTP/1.1", request.getVersion());
    EXPECT_EQ("/cgi-bin/hvtm/hvtmr.cgi", request.getURI());
    EXPECT_EQ("Pellisync/2.26.4", request.get("User-Agent"));
    EXPECT_EQ("no-cache", request.get("Pragma"));
    EXPECT_EQ("no-cache", request.get("Cache-Control"));
    EXPECT_EQ("Keep-Alive", request.get("Connection"));
    EXPECT_FALSE(request.has("Content-Type"));
    EXPECT_FALSE(request.has("Cookie"));
    // Content-Length is absent until buildBody sets it to the body's byte count.
    EXPECT_FALSE(request.has("Content-Length"));

    const std::string body = request.buildBody("taro yamada", "p&w=+");
    EXPECT_EQ("cmd=certify&UserID=taro%20yamada&_word=p%26w%3D%2B", body);
    EXPECT_EQ(static_cast<std::streamsize>(body.size()), request.getContentLength());
}

TEST_F(HvTAPIBaseRequestTest, BasePathIsReadForEveryRequest) {
    const struct {
        const char* iniLine;
        const char* uri;
    } cases[] = {
        {"", "/cgi-bin/hvtm/hvtmr.cgi"},
        {"BASE_PATH=", "/cgi-bin/hvtm/hvtmr.cgi"},
        {"BASE_PATH=/gw", "/gw/hvtmr.cgi"},
        {"BASE_PATH = /cgi-bin/other ", "/cgi-bin/other/hvtmr.cgi"},
    };
    // With no INI file the default path applies. With one, an empty or missing BASE_PATH also
    // falls back, spaces around the key and the value are trimmed, and the script name is appended
    // after the path.
    EXPECT_EQ("/cgi-bin/hvtm/hvtmr.cgi", QmsyTest::CertifyRequest().getURI()) << "no INI file";
    for (const auto& c : cases) {
        writeIni(c.iniLine);
        EXPECT_EQ(c.uri, QmsyTest::CertifyRequest().getURI()) << c.iniLine;
    }
    writeIni("BASE_PATH=/gw");
    EXPECT_EQ("/gw/wmconf.cgi", QmsyTest::UserInfoRequest().getURI());
}

TEST_F(HvTAPIBaseRequestTest, SessionCookieIsOneHeaderWithTheLastSessionId) {
    QmsyTest::CertifyRequest request;
    request.setSessionCookie("first");
    request.setSessionCookie("a+b/c=d&e f");
    std::ostringstream written;
    request.write(written);
    const std::string head = written.str();
    EXPECT_EQ(std::string::npos, head.find("first"));
    // The first and last "Cookie:" positions match only when the head holds a single cookie line.
    EXPECT_EQ(head.find("Cookie:"), head.rfind("Cookie:")) << head;
    // The cookie encoding differs from encodeParam: '/' becomes %2F while '=' and '&' stay as they
    // are.
    EXPECT_EQ("hvqSid=a%2Bb%2Fc=d&e%20f", request.get("Cookie"));
}

TEST_F(HvTAPIBaseRequestTest, SessionCookieKeepsOtherCookies) {
    QmsyTest::CertifyRequest request;
    request.add("Cookie", "lang=ja");
    request.setSessionCookie("s1");
    // A cookie that is already present is kept, and the session cookie is appended after "; ".
    EXPECT_EQ("lang=ja; hvqSid=s1", request.get("Cookie"));
}

TEST_F(HvTAPIBaseRequestTest, RefreshSessionRewritesTheSuffixAndCookie) {
    QmsyTest::UserInfoRequest request;
    const std::string before = request.buildBody("", "", "12");
    EXPECT_EQ("cmd=constructmsetcmduserinfo&rssid=&=1&id=12", before);

    const std::string after = request.refreshSession("new+id", "TOK", before);
    // Both the id and the token are replaced, the token as the parameter name; Content-Length and
    // the cookie follow the new body.
    EXPECT_EQ("cmd=constructmsetcmduserinfo&rssid=new%2Bid&TOK=1&id=12", after);
    EXPECT_EQ(static_cast<std::streamsize>(after.size()), request.getContentLength());
    EXPECT_EQ("hvqSid=new%2Bid", request.get("Cookie"));

    // Works again on its own output, so the suffix can still be found after a rewrite.
    const std::string again = request.refreshSession("s3", "T3", after);
    EXPECT_EQ("cmd=constructmsetcmduserinfo&rssid=s3&T3=1&id=12", again);
}

TEST_F(HvTAPIBaseRequestTest, RefreshSessionLeavesABodyWithoutSuffixButSetsTheCookie) {
    QmsyTest::CertifyRequest request;
    const std::string body = request.buildBody("admin", "pw");
    const std::streamsize length = request.getContentLength();
    // A body without the session suffix comes back unchanged, yet the cookie is still set.
    EXPECT_EQ(body, request.refreshSession("s1", "T1", body));
    EXPECT_EQ(length, request.getContentLength());
    EXPECT_EQ("hvqSid=s1", request.get("Cookie"));
}

}  // namespace
