/*
 * Tests CybozuAPIBaseResponse::parseEnvelope. It stores the raw reply and refuses replies beyond
 * its byte, depth, node, name and markup bounds or with a document type, reporting these as "ng"
 * with PARSE_FAILED. It finds the SOAP 1.2 Envelope, Body and Fault by namespace. It then either
 * turns a Fault's code and diagnosis into the message and fault code, or hands the Body to the
 * subclass's parse, and only a true answer gives "ok". The table tests use ScriptedResponse to
 * show whether parse was reached, and the fixture tests run real exchanges through standin().
 */
#include "client/cybozu/api/CybozuAPIBaseResponse.h"

#include <gtest/gtest.h>

#include <Poco/Exception.h>

#include <boost/lexical_cast.hpp>

#include <stdexcept>

#include "client/cybozu/api/CybozuAPIAuthRequest.h"
#include "client/cybozu/api/CybozuAPIAuthResponse.h"
#include "runtime/Ms932.h"
#include "tests/cybozu/CybozuFixture.h"

namespace {

using Qmsy::API::CybozuAPIAuthRequest;
using Qmsy::API::CybozuAPIAuthResponse;
using Qmsy::API::CybozuAPIBaseResponse;
using QmsyTest::cybozuUser;

using QmsyTest::PARSE_FAILED;

const std::string DECLARATION = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
// Another envelope namespace than the one the client speaks.
const char* const SOAP_1_1 = "http://schemas.xmlsoap.org/soap/envelope/";
const std::string ENVELOPE =
    "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\">";
const std::string HEAD = DECLARATION + ENVELOPE;

std::string envelope(const std::string& body) {
    return ENVELOPE + "<soap:Body>" + body + "</soap:Body></soap:Envelope>";
}

std::string reply(const std::string& body) {
    return DECLARATION + envelope(body);
}

std::string faultReply(const std::string& detail) {
    return reply("<soap:Fault><soap:Detail>" + detail + "</soap:Detail></soap:Fault>");
}

// Answers `parse` as told and counts the calls.
class ScriptedResponse : public CybozuAPIBaseResponse {
  public:
    // Every answer other than TRUE must end as "ng" with PARSE_FAILED, including the two that
    // throw.
    enum class Answer { TRUE, FALSE, LOGIC_ERROR, BAD_NUMBER };
    explicit ScriptedResponse(Answer answer = Answer::TRUE) : answer_(answer) {}
    int calls = 0;

  protected:
    bool parse(Poco::XML::Node*) override {
        ++calls;
        switch (answer_) {
            case Answer::LOGIC_ERROR:
                throw std::logic_error("refused");
            case Answer::BAD_NUMBER:
                // "12a" is not a number, so the cast throws boost::bad_lexical_cast before the
                // comparison is reached.
                return boost::lexical_cast<uint32_t>("12a") > 0;
            default:
                return answer_ == Answer::TRUE;
        }
    }

  private:
    Answer answer_;
};

TEST(CybozuAPIBaseResponseTableTest, RepliesGiveStatusMessageAndFaultCode) {
    using Answer = ScriptedResponse::Answer;
    const struct {
        std::string text;
        Answer answer;
        const char* status;
        std::string message;
        const char* faultCode;
        int calls;
    } cases[] = {
        {reply("<a/>"), Answer::TRUE, "ok", "", "", 1},
        {reply("<a/>"), Answer::FALSE, "ng", PARSE_FAILED, "", 1},
        {reply(""), Answer::LOGIC_ERROR, "ng", PARSE_FAILED, "", 1},
        {reply(""), Answer::BAD_NUMBER, "ng", PARSE_FAILED, "", 1},
        {faultReply("<code>19108</code><diagnosis/>"), Answer::TRUE, "ng", "19108: ", "19108", 0},
        {reply("<x/><soap:Fault><soap:Detail><code>7</code><diagnosis>d</diagnosis>"
               "</soap:Detail></soap:Fault><y/>"),
         Answer::TRUE, "ng", "7: d", "7", 0},
        {faultReply("<code>E1</code><diagnosis>a\nb\tc\x7f"
                    "\xE3\x81\x82</diagnosis>"),
         Answer::TRUE, "ng", "E1: a b c " + Qmsy::toMs932("あ"), "E1", 0},
        {faultReply("<diagnosis>no code</diagnosis>"), Answer::TRUE, "ng", PARSE_FAILED, "", 0},
        {faultReply("<code>5</code>"), Answer::TRUE, "ng", PARSE_FAILED, "", 0},
        {HEAD + "</soap:Envelope>", Answer::TRUE, "ng", PARSE_FAILED, "", 0},
        {"<?xml version=\"1.0\"?><Envelope><Body/></Envelope>", Answer::TRUE, "ng", PARSE_FAILED,
         "", 0},
        {"<?xml version=\"1.0\"?>\n<!-- c --><?pi x?>\n<!DOCTYPE soap:Envelope "
         "[<!ENTITY e \"x\">]>" +
             envelope("<a>&e;</a>"),
         Answer::TRUE, "ng", PARSE_FAILED, "", 0},
        {"<!DOCTYPE x SYSTEM \"file:///etc/passwd\"><x>&xxe;</x>", Answer::TRUE, "ng", PARSE_FAILED,
         "", 0},
        // The envelope's parts by their namespace, whatever the prefix.
        {"<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\"><e:Body><a/>"
         "</e:Body></e:Envelope>",
         Answer::TRUE, "ok", "", "", 1},
        {"<Envelope xmlns=\"http://www.w3.org/2003/05/soap-envelope\"><Body><Fault><Detail>"
         "<code xmlns=\"\">7</code><diagnosis xmlns=\"\">d</diagnosis></Detail></Fault></Body>"
         "</Envelope>",
         Answer::TRUE, "ng", "7: d", "7", 0},
        {std::string("<soap:Envelope xmlns:soap=\"") + SOAP_1_1 +
             "\"><soap:Body><soap:Fault><soap:Detail><code>19108</code><diagnosis/>"
             "</soap:Detail></soap:Fault></soap:Body></soap:Envelope>",
         Answer::TRUE, "ng", PARSE_FAILED, "", 0},
        {std::string("<soap:Envelope xmlns:soap=\"") + SOAP_1_1 +
             "\"><soap:Body><a/></soap:Body></soap:Envelope>",
         Answer::TRUE, "ng", PARSE_FAILED, "", 0},
        {ENVELOPE + "<soap:Body><f:Fault xmlns:f=\"urn:other\"><soap:Detail><code>7</code>"
                    "<diagnosis>d</diagnosis></soap:Detail></f:Fault></soap:Body></soap:Envelope>",
         Answer::TRUE, "ok", "", "", 1},
    };
    for (const auto& c : cases) {
        ScriptedResponse response(c.answer);
        response.parseEnvelope(c.text);
        EXPECT_EQ(c.status, response.getStatus()) << c.text;
        EXPECT_EQ(c.message, response.getMessage()) << c.text;
        EXPECT_EQ(c.faultCode, response.getFaultCode()) << c.text;
        EXPECT_EQ(c.calls, response.calls) << c.text;
        // The body is kept byte for byte whatever the outcome.
        EXPECT_EQ(c.text, response.getResponseBody());
    }
}

std::string nested(std::size_t levels) {
    // Builds `levels` nested empty "d" elements.
    return QmsyTest::repeated("<d>", levels) + QmsyTest::repeated("</d>", levels);
}

// `count` empty elements of distinct names, or one element with `count` distinct attribute
// names, or `count` elements of one local name under distinct prefixes of one namespace.
enum class Names { ELEMENTS, ATTRIBUTES, PREFIXES };
std::string distinctNames(Names form, std::size_t count) {
    std::string text = form == Names::ATTRIBUTES ? "<a" : "";
    for (std::size_t i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        switch (form) {
            case Names::ELEMENTS:
                text += "<e" + n + "/>";
                break;
            case Names::ATTRIBUTES:
                text += " a" + n + "=''";
                break;
            case Names::PREFIXES:
                text += "<p" + n + ":e xmlns:p" + n + "='urn:one'/>";
                break;
        }
    }
    return form == Names::ATTRIBUTES ? text + "/>" : text;
}

// The bounds hold at their edges, each a reply of its own; what lies beyond is refused before
// its document is built (the builder and its readers recurse through the nesting), and the
// parts of a fault's message are cut as log values are.
TEST(CybozuAPIBaseResponseTableTest, RepliesBeyondTheBoundsAreRefusedBeforeTheirDocument) {
    constexpr std::size_t DEPTH = CybozuAPIBaseResponse::MAX_REPLY_DEPTH;
    constexpr std::size_t MARKUP = CybozuAPIBaseResponse::MAX_MARKUP_BYTES;
    constexpr std::size_t NAMES = CybozuAPIBaseResponse::MAX_REPLY_NAMES;
    // "<a v='" and "'/>".
    const std::size_t attributeAtTheBound = MARKUP - 9;
    // Envelope, its namespace declaration and Body are nodes too.
    const std::string empties =
        QmsyTest::repeated("<a/>", CybozuAPIBaseResponse::MAX_REPLY_NODES - 2);
    const struct {
        const char* label;
        std::string text;
        const char* status;
        std::string message;
        const char* faultCode;
    } cases[] = {
        // Envelope and Body are two of the levels.
        {"depth", reply(nested(DEPTH - 2)), "ok", "", ""},
        {"depth + 1", reply(nested(DEPTH - 1)), "ng", PARSE_FAILED, ""},
        {"deep fault", faultReply("<code>1</code><diagnosis>" + nested(100000) + "</diagnosis>"),
         "ng", PARSE_FAILED, ""},
        {"deep body", reply(nested(200000)), "ng", PARSE_FAILED, ""},
        {"tag", reply("<a v='" + std::string(attributeAtTheBound, 'v') + "'/>"), "ok", "", ""},
        {"tag + 1", reply("<a v='" + std::string(attributeAtTheBound + 1, 'v') + "'/>"), "ng",
         PARSE_FAILED, ""},
        {"nodes + 1", reply(empties), "ng", PARSE_FAILED, ""},
        // soap:Envelope and soap:Body are two of the names; the document builder's pool holds
        // 509 names.
        {"names", reply(distinctNames(Names::ELEMENTS, NAMES - 2)), "ok", "", ""},
        {"names + 1", reply(distinctNames(Names::ELEMENTS, NAMES - 1)), "ng", PARSE_FAILED, ""},
        {"attribute names", reply(distinctNames(Names::ATTRIBUTES, NAMES - 3)), "ok", "", ""},
        {"attribute names + 1", reply(distinctNames(Names::ATTRIBUTES, NAMES - 2)), "ng",
         PARSE_FAILED, ""},
        {"elements beyond the pool", reply(distinctNames(Names::ELEMENTS, 600)), "ng", PARSE_FAILED,
         ""},
        {"attributes beyond the pool", reply(distinctNames(Names::ATTRIBUTES, 600)), "ng",
         PARSE_FAILED, ""},
        {"prefixes beyond the pool", reply(distinctNames(Names::PREFIXES, 600)), "ng", PARSE_FAILED,
         ""},
        {"document type in UTF-16",
         QmsyTest::utf16("<?xml version='1.0' encoding='UTF-16'?><!DOCTYPE soap:Envelope "
                         "[<!ENTITY e 'x'>]>" +
                         envelope("<a>&e;</a>")),
         "ng", PARSE_FAILED, ""},
        {"UTF-16", QmsyTest::utf16("<?xml version='1.0' encoding='UTF-16'?>" + envelope("<a/>")),
         "ok", "", ""},
        {"long diagnosis",
         faultReply("<code>E1</code><diagnosis>" + std::string(300, 'd') + "</diagnosis>"), "ng",
         "E1: " + std::string(256, 'd') + "...(300 bytes)", "E1"},
    };
    for (const auto& c : cases) {
        ScriptedResponse response;
        response.parseEnvelope(c.text);
        EXPECT_EQ(c.status, response.getStatus()) << c.label;
        EXPECT_EQ(c.message, response.getMessage()) << c.label;
        EXPECT_EQ(c.faultCode, response.getFaultCode()) << c.label;
        // parse runs exactly when the reply is "ok".
        EXPECT_EQ(c.status == std::string("ok") ? 1 : 0, response.calls) << c.label;
    }
}

TEST(CybozuAPIBaseResponseTableTest, MalformedReplyThrowsThePocoExceptionAndChangesNothing) {
    // An unclosed Body, text that is not XML, an empty string and an undeclared entity make the
    // Poco parser throw out of parseEnvelope. Status stays "ng" with an empty message, but the
    // body is already stored.
    for (const std::string& text : {HEAD + "<soap:Body>", std::string("not xml"), std::string(),
                                    reply("<a>&undeclared;</a>")}) {
        ScriptedResponse response;
        EXPECT_THROW(response.parseEnvelope(text), Poco::Exception) << text;
        EXPECT_EQ("ng", response.getStatus());
        EXPECT_EQ("", response.getMessage());
        EXPECT_EQ(0, response.calls);
        EXPECT_EQ(text, response.getResponseBody());
    }
}

TEST(CybozuAPIBaseResponseTableTest, OversizedReplyIsNotRead) {
    // The reply is well formed with trailing spaces, so only its total size over MAX_REPLY_BYTES
    // refuses it.
    const std::string filler(CybozuAPIBaseResponse::MAX_REPLY_BYTES, ' ');
    ScriptedResponse response;
    response.parseEnvelope(reply("<a/>") + filler);
    EXPECT_EQ("ng", response.getStatus());
    EXPECT_EQ(PARSE_FAILED, response.getMessage());
    EXPECT_EQ(0, response.calls);
}

class CybozuAPIBaseResponseTest : public QmsyTest::CybozuTest {
  protected:
    // The login lookup of taro through the stand-in, after `fault` (seed.py fault arguments).
    std::string lookUp(CybozuAPIAuthResponse& response, const std::vector<std::string>& fault = {},
                       const std::string& password = "taro &<pass>") {
        // The fault is set on the server before the request is sent, and the body text returned by
        // exchange is passed back.
        if (!fault.empty()) {
            std::vector<std::string> command = {"fault"};
            command.insert(command.end(), fault.begin(), fault.end());
            standin().tool(command);
        }
        CybozuAPIAuthRequest request(cybozuUser("taro", password));
        return standin().exchange(request, response);
    }
};

TEST_F(CybozuAPIBaseResponseTest, RepliesOfTheStandin) {
    const struct {
        std::vector<std::string> fault;
        std::string password;
        const char* status;
        std::string message;
        const char* faultCode;
        const char* userId;
    } cases[] = {
        {{}, "taro &<pass>", "ok", "", "", "2"},
        {{"fault", "--code", "19108", "--diagnosis", ""},
         "taro &<pass>",
         "ng",
         "19108: ",
         "19108",
         ""},
        {{},
         "wrong",
         "ng",
         "19108: " + Qmsy::toMs932("ログイン名またはパスワードが正しくありません。"),
         "19108",
         ""},
        {{"prefix", "--prefix", ""}, "taro &<pass>", "ng", PARSE_FAILED, "", ""},
        {{"prefix", "--envelope-prefix", "env"}, "taro &<pass>", "ok", "", "", "2"},
        {{"prefix", "--envelope-prefix", "env"},
         "wrong",
         "ng",
         "19108: " + Qmsy::toMs932("ログイン名またはパスワードが正しくありません。"),
         "19108",
         ""},
        {{"prefix", "--envelope-namespace", SOAP_1_1}, "taro &<pass>", "ng", PARSE_FAILED, "", ""},
        {{"prefix", "--envelope-namespace", SOAP_1_1}, "wrong", "ng", PARSE_FAILED, "", ""},
        {{"missing", "--part", "body"}, "taro &<pass>", "ng", PARSE_FAILED, "", ""},
        {{"missing", "--part", "returns"}, "taro &<pass>", "ng", PARSE_FAILED, "", ""},
        {{"doctype"}, "taro &<pass>", "ng", PARSE_FAILED, "", ""},
    };
    for (const auto& c : cases) {
        // Faults are cleared for each case so that none carries over into the next.
        standin().tool({"faults", "--clear"});
        CybozuAPIAuthResponse response;
        lookUp(response, c.fault, c.password);
        // Cases without a fault are labelled by their password, the others by the fault's kind.
        const std::string label = c.fault.empty() ? c.password : c.fault.front();
        EXPECT_EQ(c.status, response.getStatus()) << label;
        EXPECT_EQ(c.message, response.getMessage()) << label;
        EXPECT_EQ(c.faultCode, response.getFaultCode()) << label;
        // User id "2" comes back only for the successful lookups of taro.
        EXPECT_EQ(c.userId, response.getUserId()) << label;
    }
}

TEST_F(CybozuAPIBaseResponseTest, MalformedReplyAndHttpErrorOfTheStandin) {
    CybozuAPIAuthResponse malformed;
    // A malformed reply throws from the exchange, yet its body is still stored.
    EXPECT_THROW(lookUp(malformed, {"malformed", "--count", "1"}), Poco::Exception);
    EXPECT_EQ("ng", malformed.getStatus());
    EXPECT_FALSE(malformed.getResponseBody().empty());

    CybozuAPIAuthResponse failed;
    EXPECT_EQ("broken", lookUp(failed, {"status", "--body", "broken"}));
    // The cast reaches the HTTP status code, because the response's own getStatus returns the "ok"
    // or "ng" text instead.
    EXPECT_EQ(500, static_cast<Poco::Net::HTTPResponse&>(failed).getStatus());
    EXPECT_EQ("ng", failed.getStatus());
    // An HTTP error reply is returned as text but never stored or parsed as an envelope.
    EXPECT_EQ("", failed.getResponseBody());
}

}  // namespace
