/*
 * Tests fetching full schedule records. HvTAPISchUserInfoRequest sends a plain schref command for
 * exactly one id and a multicmd envelope otherwise. HvTAPISchUserInfoResponse maps the reply back
 * to the ids given through setRequestedIds, which must be called before parse. Ids are numbered by
 * their text order in the set, so answer "N" belongs to the N-th id in that order. Failed answers
 * add to one combined status and MS932 message, answers with certain error numbers just leave
 * their record out, and a missing answer makes the whole reply unusable.
 */
#include "client/tamber/api/HvTAPISchUserInfoResponse.h"

#include <gtest/gtest.h>

#include "client/tamber/api/HvTAPISchUserInfoRequest.h"
#include "runtime/Ms932.h"
#include "tests/tamber/TamberFixture.h"

namespace {

using Qmsy::API::HvTAPISchUserInfoRequest;
using Qmsy::API::HvTAPISchUserInfoResponse;
using Qmsy::Entity::HvTSchUser;

// Joins the record keys in map order, for example "[11][13]", so a single string checks both which
// ids are present and their order.
std::string keys(HvTAPISchUserInfoResponse& response) {
    std::string text;
    for (const auto& entry : response.getSchedules()) {
        text += "[" + entry.first + "]";
    }
    return text;
}

// The ids are set before parse, because parse attaches the plain answer or each numbered answer to
// them.
HvTAPISchUserInfoResponse parsed(const std::set<std::string>& ids, const std::string& body) {
    HvTAPISchUserInfoResponse response;
    response.setRequestedIds(ids);
    response.parse(body);
    return response;
}

class HvTAPISchUserInfoRequestTest : public QmsyTest::TamberTest {};

TEST_F(HvTAPISchUserInfoRequestTest, OneIdIsPlainAndSeveralGoIntoOneEnvelopeInTextOrder) {
    // One id is sent plain with its sid percent-encoded. Several ids, or none, go into a multicmd
    // envelope where only each sid value is percent-encoded inside the JSON text. That is why x"}
    // becomes x%22%7D while the braces and quotes of the envelope stay as they are.
    const struct {
        std::set<std::string> ids;
        const char* body;
    } cases[] = {
        {{"101"}, "cmd=schref&rssid=s%2B&t=1&sid=101"},
        {{"a&b"}, "cmd=schref&rssid=s%2B&t=1&sid=a%26b"},
        {{"999", "1001"},
         R"(multicmd={"0":{"cmd":"schref","sid":"1001"},"1":{"cmd":"schref","sid":"999"}})"
         "&rssid=s%2B&t=1"},
        {{"2", "10", "x\"}"},
         R"(multicmd={"0":{"cmd":"schref","sid":"10"},"1":{"cmd":"schref","sid":"2"},)"
         R"("2":{"cmd":"schref","sid":"x%22%7D"}}&rssid=s%2B&t=1)"},
        {{}, "multicmd={}&rssid=s%2B&t=1"},
    };
    for (const auto& c : cases) {
        HvTAPISchUserInfoRequest request;
        // The session "s+" appears as s%2B both in the body and in the Cookie header.
        const std::string body = request.buildBody("s+", "t", c.ids);
        EXPECT_EQ(c.body, body);
        EXPECT_EQ(static_cast<std::streamsize>(body.size()), request.getContentLength());
        EXPECT_EQ("hvqSid=s%2B", request.get("Cookie"));
        EXPECT_EQ("/cgi-bin/hvtm/hvtmr.cgi", request.getURI());
    }
}

TEST(HvTAPISchUserInfoResponseTest, PlainReplyIsTheSchedulesOwn) {
    const std::string taggedError = Qmsy::toMs932("エラーコード -2：読めません<br>再試行");
    // A plain reply is the answer for the single id. ok gives record 7. ng with -110 or -10008, as
    // a number or as text, leaves no record but keeps the status ok. Another ng number with a
    // message gives ng and a tagged message that keeps its <br>. A reply without status, or one
    // that is not an object, leaves the status empty with a parse message.
    const struct {
        const char* body;
        const char* status;
        std::string error;
        const char* keys;
    } cases[] = {
        {R"({"status":"ok","startdate":"20240410"})", "ok", "", "[7]"},
        {R"({"status":"ng","errorno":-110,"errormessage":"m"})", "ok", "", ""},
        {R"({"status":"ng","errorno":"-10008","errormessage":"m"})", "ok", "", ""},
        {R"({"status":"ng","errorno":-2,"errormessage":"読めません<br>再試行"})", "ng", taggedError,
         ""},
        {R"({"status":"ng","errorno":-2})", "ng", "", ""},
        {R"({"startdate":"20240410"})", "", "status is not found.", ""},
        {"[1]", "", "root is not object.", ""},
    };
    for (const auto& c : cases) {
        HvTAPISchUserInfoResponse response = parsed({"7"}, c.body);
        EXPECT_EQ(c.status, response.getStatus()) << c.body;
        EXPECT_EQ(c.error, response.getErrorMessage()) << c.body;
        EXPECT_EQ(c.keys, keys(response)) << c.body;
    }
    // The record fields come from the same top-level object that carries status.
    EXPECT_EQ("20240410", parsed({"7"}, cases[0].body).getSchedules().at("7").getStartDate());
}

TEST(HvTAPISchUserInfoResponseTest, MulticmdRepliesAreTracedBackByTheirNumbers) {
    // Eleven ids "10" .. "20": numbers "0" .. "10" in that order; the replies come in the
    // text order "0", "1", "10", "2", ...
    std::set<std::string> ids;
    for (int id = 10; id <= 20; ++id) {
        ids.insert(std::to_string(id));
    }
    // servertime holds a nested "0" and "99" is past the last command number, yet neither adds a
    // record.
    std::string body = R"({"status":"ok","servertime":{"0":{"status":"ok"}},"99":{"status":"ok"})";
    for (int number = 0; number <= 10; ++number) {
        // Number n answers id 10+n. Number 2 (id 12) is ng -110 and just drops out. Numbers 0, 5
        // and 10 (ids 10, 15, 20) fail with a message, and the rest are ok with detail dN.
        body +=
            ",\"" + std::to_string(number) + "\":" +
            (number == 2       ? R"({"status":"ng","errorno":-110,"errormessage":"m"})"
             : number % 5 == 0 ? R"({"status":"ng","errorno":-)" + std::to_string(number) +
                                     R"(,"errormessage":"e)" + std::to_string(number) + "<br>\"}"
                               : R"({"status":"ok","detail":"d)" + std::to_string(number) + "\"}");
    }
    HvTAPISchUserInfoResponse response = parsed(ids, body + "}");
    EXPECT_EQ("ng", response.getStatus()) << "a later ok does not undo a failure";
    // Failure messages are concatenated without a separator in the reply's member order 0, 10, 5,
    // and each keeps its own trailing <br>.
    EXPECT_EQ(
        Qmsy::toMs932("エラーコード -0：e0<br>エラーコード -10：e10<br>エラーコード -5：e5<br>"),
        response.getErrorMessage());
    EXPECT_EQ("[11][13][14][16][17][18][19]", keys(response));
    EXPECT_EQ("d1", response.getSchedules().at("11").getDetail());

    // An id without its answer is not "not available": the reply is not usable.
    HvTAPISchUserInfoResponse missing =
        parsed({"1001", "999"}, R"({"status":"ok","0":{"status":"ok","detail":"x"}})");
    EXPECT_EQ("", missing.getStatus());
    EXPECT_EQ("no answer to command 1.", missing.getErrorMessage());
    EXPECT_EQ("[1001]", keys(missing)) << "1001 sorts before 999";
    // The root already failed and answer 0 is missing, yet the message stays the root error alone.
    HvTAPISchUserInfoResponse rootFailedMissing = parsed(
        {"1", "2"}, R"({"status":"ng","errorno":-9,"errormessage":"x","1":{"status":"ok"}})");
    EXPECT_EQ("ng", rootFailedMissing.getStatus());
    EXPECT_EQ(Qmsy::toMs932("エラーコード -9：x"), rootFailedMissing.getErrorMessage())
        << "failed already";

    // A root failure with every answer present still gives ng and strips the <BR /> form from the
    // root message, but the records from ok answers are kept.
    HvTAPISchUserInfoResponse rootFailed =
        parsed({"1", "2"}, R"({"status":"ng","errorno":-9,"errormessage":"a<BR />b",)"
                           R"("0":{"status":"ok"},"1":{"status":"ok"}})");
    EXPECT_EQ("ng", rootFailed.getStatus());
    EXPECT_EQ(Qmsy::toMs932("エラーコード -9：ab"), rootFailed.getErrorMessage());
    EXPECT_EQ("[1][2]", keys(rootFailed));

    // An answer without a status counts as missing. Both errors are appended, the status is
    // emptied, and the record from the other ok answer stays.
    HvTAPISchUserInfoResponse noStatus =
        parsed({"1", "2"}, R"({"status":"ok","0":{"detail":"x"},"1":{"status":"ok"}})");
    EXPECT_EQ("", noStatus.getStatus());
    EXPECT_EQ("status is not found.no answer to command 0.", noStatus.getErrorMessage());
    EXPECT_EQ("[2]", keys(noStatus));
}

TEST(HvTAPISchUserInfoResponseTest, MembersOfTheRecord) {
    const std::string body = R"({"status":"ok","startdate":"20240401","enddate":"20240430",
        "starttime":"09:00","endtime":"","allday":"0","event":"--","detail":"朝会",
        "place":"--","other":"o","memo":"m","outflg":"1","reserve":"0","rankflg":"1",
        "flag":"f","o365_teams_flg":"t","level":"0","public_level":"permission",
        "permit_user":{"item":[{"id":"12"},{"id":"7"},{"id":"7"}]},
        "pids":{"item":[{"id":7},{"name":"no id"}]},"entry":{"id":"3","Name":"x"},
        "iconno":{"no":4},"approvreq":"1","aprvmailnotice":"0","otherto":{"item":{"id":"5"}},
        "interval":2,"dates":"none","tagcolor":"c","alarm":"a","alarmtime":"10",
        "accessmod":"1","accessdel":"0",
        "visitor":{"item":[{"officename":"本社","Name":"山田","members":"2"},{"Name":"b"},{}]},
        "repeat":"w","everyweekday":"1000000","everyweek":"","schcolor":"s",
        "locationdtl":"l","cretime":"c1","updtime":null})";
    // Only id 9 was requested, so the plain reply becomes record 9 and its id is filled in from
    // the request.
    HvTAPISchUserInfoResponse response = parsed({"9"}, body);
    ASSERT_EQ("[9]", keys(response)) << response.getErrorMessage();
    const HvTSchUser& s = response.getSchedules().at("9");
    EXPECT_EQ("9", s.getId());
    EXPECT_TRUE(s.getAllDay()) << "present whatever its value";
    // An event or place of -- is read back as empty.
    EXPECT_EQ("", s.getEvent());
    EXPECT_EQ("", s.getPlace());
    EXPECT_EQ("朝会", s.getDetail());
    EXPECT_EQ("permission", s.getPublicLevel());
    // permit_user items collapse into a set, so the duplicate 7 appears once.
    EXPECT_EQ((std::set<std::string>{"12", "7"}), s.permitUser);
    // A numeric id is stored as its text, and an item without an id adds an empty string.
    EXPECT_EQ((std::set<std::string>{"", "7"}), s.pids);
    // otherto holds a single item object rather than an array, and it is still read.
    EXPECT_EQ((std::set<std::string>{"5"}), s.otherTo);
    EXPECT_TRUE(s.dates.empty()) << "a member of the wrong kind keeps the default";
    // entry and iconno are objects, and their id and no members are taken.
    EXPECT_EQ("3", s.getEntry());
    EXPECT_EQ("4", s.getIconNo());
    EXPECT_EQ("2", s.getInterval());
    // A JSON null is stored as the text null.
    EXPECT_EQ("null", s.getUpdTime());
    EXPECT_EQ("l", s.getVisitLocationDtl());
    // Visitor items are keyed by position starting at 1, and an empty item still gets an entry.
    ASSERT_EQ(3u, s.visit.size());
    EXPECT_EQ("本社", s.visit.at("1").getOfficeName());
    EXPECT_EQ("b", s.visit.at("2").getName());
    EXPECT_EQ("", s.visit.at("3").getMembers());
    // repeatDates is derived from the date range, the weekly repeat, the interval of 2 and the
    // weekday string, giving three dates two weeks apart.
    EXPECT_EQ((std::set<std::string>{"20240401", "20240415", "20240429"}), s.repeatDates);

    const HvTSchUser bare =
        parsed({"9"}, R"({"status":"ok","visitor":{"item":"x"}})").getSchedules().at("9");
    // With no allday member the flag is false, a visitor item that is not a list gives no
    // visitors, and a missing public_level reads as open.
    EXPECT_FALSE(bare.getAllDay());
    EXPECT_TRUE(bare.visit.empty());
    EXPECT_EQ("open", bare.getPublicLevel());
}

}  // namespace
