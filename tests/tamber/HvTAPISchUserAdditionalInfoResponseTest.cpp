/*
 * Exercises the multicmd round trip that fetches extra visit fields for schedules. The request
 * packs one schmod command per schedule id. The response matches each numbered answer back to its
 * schedule and scrapes the visit_contact, visit_location and visit_note hidden inputs from the
 * returned edit page. It also folds command failures into one status and one message. The
 * schedules must be handed over with setSchedules before parse, because only those records are
 * updated. records() seeds each record with the location "old", so a test can tell an untouched
 * record from a scraped one.
 */
#include "client/tamber/api/HvTAPISchUserAdditionalInfoResponse.h"

#include <gtest/gtest.h>

#include <picojson.h>

#include "client/tamber/api/HvTAPISchUserAdditionalInfoRequest.h"
#include "runtime/Ms932.h"
#include "tests/tamber/TamberFixture.h"

namespace {

using Qmsy::API::HvTAPISchUserAdditionalInfoRequest;
using Qmsy::API::HvTAPISchUserAdditionalInfoResponse;
using Qmsy::Entity::HvTSchUser;

// Each id becomes both the map key and the record id. A repeated id just overwrites the same
// entry.
std::map<std::string, HvTSchUser> records(const std::vector<std::string>& ids) {
    std::map<std::string, HvTSchUser> result;
    for (const std::string& id : ids) {
        result[id].setId(id);
        result[id].setVisitLocation("old");
    }
    return result;
}

// An edit page with the marker and `inputs`.
std::string page(const std::string& inputs) {
    // page("") is still an edit page: it has the sch-entry marker but no inputs to take.
    return "<html><body><div id=\"sch-entry\" class=\"entry\">\n<form>\n" + inputs +
           "\n</form></div></body></html>";
}

// A multicmd reply whose command "0" is `command` (JSON text).
std::string reply(const std::string& command) {
    // servertime is an extra top-level member beside the numbered command answer.
    return R"({"status":"ok","servertime":"2024-04-15 10:00:00","0":)" + command + "}";
}

std::string htmlCommand(const std::string& html) {
    // picojson serializes the HTML into an escaped JSON string, so quotes and newlines in the page
    // survive the trip.
    return R"({"status":"ok","html":)" + picojson::value(html).serialize() + "}";
}

class HvTAPISchUserAdditionalInfoRequestTest : public QmsyTest::TamberTest {};

TEST_F(HvTAPISchUserAdditionalInfoRequestTest, OneSchmodPerIdInTextOrder) {
    HvTAPISchUserAdditionalInfoRequest request;
    // The map is ordered by key text, so "12" sorts before "9" and gets command number 0.
    const std::string body = request.buildBody("s", "t", records({"12", "9"}));
    EXPECT_EQ(R"(multicmd={"0":{"cmd":"schmod","sid":"12"},"1":{"cmd":"schmod","sid":"9"}})"
              "&rssid=s&t=1",
              body);
    EXPECT_EQ(static_cast<std::streamsize>(body.size()), request.getContentLength());
    EXPECT_EQ("hvqSid=s", request.get("Cookie"));
    HvTAPISchUserAdditionalInfoRequest empty;
    // An empty map still produces a multicmd member, holding an empty object.
    EXPECT_EQ("multicmd={}&rssid=s&t=1", empty.buildBody("s", "t", {}));
}

TEST(HvTAPISchUserAdditionalInfoResponseTest, CommandsMatchedBackByTheirNumbers) {
    HvTAPISchUserAdditionalInfoResponse response;
    response.setSchedules(records({"12", "9"}));
    const std::string twelve =
        htmlCommand(page(R"(<input value="Tokyo" type="hidden" name="visit_location" />)"));
    const std::string nine =
        htmlCommand(page(R"(<input value="Osaka" type="hidden" name="visit_location"/>)"));
    // The answers are written with "1" before "0". Matching goes by member name, not by position:
    // "0" goes to 12 and "1" goes to 9.
    response.parse(R"({"status":"ok","1":)" + nine + R"(,"0":)" + twelve + "}");
    EXPECT_EQ("ok", response.getStatus());
    EXPECT_EQ("Tokyo", response.getSchedules().at("12").getVisitLocation());
    EXPECT_EQ("Osaka", response.getSchedules().at("9").getVisitLocation());

    HvTAPISchUserAdditionalInfoResponse none;
    // With no schedules set, the answer under "0" has no record to update and no missing-answer
    // error arises.
    none.parse(R"({"status":"ok","0":)" + twelve + "}");
    EXPECT_EQ("ok", none.getStatus());
    EXPECT_TRUE(none.getSchedules().empty()) << "members of an empty request are ignored";
}

TEST(HvTAPISchUserAdditionalInfoResponseTest, EditPageInputs) {
    // Each case lists the contact, location and note expected after scraping. Values are copied as
    // they appear, with entities such as &lt; left undecoded, and spaces, tabs or line breaks
    // between attributes are tolerated.
    const struct {
        const char* name;
        std::string html;
        const char* contact;
        const char* location;
        const char* note;
    } cases[] = {
        {"all three, values taken byte for byte",
         page(
             R"(<input value="佐藤 &lt;営業&gt;" type="hidden" name="visit_contact" data-name="佐藤" />
<input   value="A&amp;B"
 type="hidden"	name="visit_location"  />
<input value="a=1&b" type="hidden" name="visit_note" />)"),
         "佐藤 &lt;営業&gt;", "A&amp;B", "a=1&b"},
        {"the last matching input wins",
         page(R"(<input value="first" type="hidden" name="visit_location" />
<input value="second" type="hidden" name="visit_location" />)"),
         "", "second", ""},
        {"an extra attribute after the name is not matched",
         page(R"(<input value="Tokyo" type="hidden" name="visit_location" />
<input value="Kyoto" type="hidden" name="visit_location" class="x" />)"),
         "", "Tokyo", ""},
        {"other attribute orders and types are not matched",
         page(R"(<input type="hidden" value="x" name="visit_note" />
<input value="y" type="text" name="visit_note" />
<input value="z" type="hidden" name="visit_contact" />)"),
         "", "old", ""},
        {"an empty value is a value",
         page(R"(<input value="" type="hidden" name="visit_location" />)"), "", "", ""},
        {"not an edit page",
         R"(<div id="other"><input value="Tokyo" type="hidden" name="visit_location" /></div>)", "",
         "old", ""},
        {"the last input that matches from its own start",
         page(R"(<input value="a <input value="b" type="hidden" name="visit_location" />)"), "",
         "b", ""},
    };
    for (const auto& c : cases) {
        HvTAPISchUserAdditionalInfoResponse response;
        // Every case starts from a location of "old", so an expected "old" means no input was
        // taken for that field.
        response.setSchedules(records({"5"}));
        response.parse(reply(htmlCommand(c.html)));
        EXPECT_EQ("ok", response.getStatus()) << c.name;
        // Even a page without the marker leaves the status ok and the message empty. It only
        // leaves the record as it was.
        EXPECT_EQ("", response.getErrorMessage()) << c.name;
        const HvTSchUser& record = response.getSchedules().at("5");
        EXPECT_EQ(c.contact, record.getVisitContact()) << c.name;
        EXPECT_EQ(c.location, record.getVisitLocation()) << c.name;
        EXPECT_EQ(c.note, record.getVisitNote()) << c.name;
    }
}

TEST(HvTAPISchUserAdditionalInfoResponseTest, FailedCommandsAndReplies) {
    // This page has the marker but no inputs, so a successful answer with it changes nothing.
    const std::string okPage = htmlCommand(page(""));
    const std::vector<std::string> one = {"5"};
    const std::vector<std::string> two = {"5", "6"};
    // As the cases show, an ng answer whose error number is -2179 or -110, given as a number or as
    // text, leaves the status ok with no message. Other ng answers set ng; they get an MS932
    // message tagged with the number only when both number and message are present. A root message
    // loses its <br>, while a command message keeps it. An ok answer without html is reported but
    // leaves the status ok.
    const struct {
        std::string body;
        std::vector<std::string> ids;
        const char* status;
        std::string error;
    } cases[] = {
        {reply(R"({"status":"ng","errorno":-2179,"errormessage":"x"})"), one, "ok", ""},
        {reply(R"({"status":"ng","errorno":"-110","errormessage":"x"})"), one, "ok", ""},
        {reply(R"({"status":"ng","errorno":-1,"errormessage":"読めません<br>再試行"})"), one, "ng",
         Qmsy::toMs932("エラーコード -1：読めません<br>再試行")},
        {reply(R"({"status":"ng"})"), one, "ng", ""},
        {reply(R"({"status":"ok"})"), one, "ok", "html is not found."},
        {R"({"status":"ng","errorno":-9,"errormessage":"a<br>b","0":)" + okPage + "}", one, "ng",
         Qmsy::toMs932("エラーコード -9：ab")},
        {R"({"status":"ok","0":{"status":"ng","errorno":-1,"errormessage":"x"},"1":)" + okPage +
             "}",
         two, "ng", Qmsy::toMs932("エラーコード -1：x")},
        // A command without its answer, or with one that has no status, fails the reply.
        {reply(R"({"status":"ng","errorno":-2179,"errormessage":"x"})"), two, "",
         "no answer to command 1."},
        {reply(R"({"html":"x"})"), one, "", "status is not found.no answer to command 0."},
        {R"({"status":"ok","0":{"status":"ng","errorno":-1,"errormessage":"x"}})", two, "ng",
         Qmsy::toMs932("エラーコード -1：x")},
        {"{", one, "", "syntax error at line 1 near: "},
        {"[]", one, "", "root is not object."},
        {"{}", one, "", "status is not found."},
    };
    for (const auto& c : cases) {
        HvTAPISchUserAdditionalInfoResponse response;
        response.setSchedules(records(c.ids));
        response.parse(c.body);
        EXPECT_EQ(c.status, response.getStatus()) << c.body;
        EXPECT_EQ(c.error, response.getErrorMessage()) << c.body;
        // Every case leaves the record untouched, because each command either failed or had a page
        // with no inputs.
        EXPECT_EQ("old", response.getSchedules().at("5").getVisitLocation()) << c.body;
    }
}

// The cap is inclusive: a page longer than MAX_EDIT_PAGE_BYTES is skipped whole, while a page of
// exactly that size is read.
TEST(HvTAPISchUserAdditionalInfoResponseTest, PagesOverTheCapAreNotRead) {
    std::string large = page(R"(<input value="big" type="hidden" name="visit_location" />)");
    // Prepending MAX_EDIT_PAGE_BYTES spaces pushes the size past the cap while keeping the marker
    // and the input intact at the end.
    large.insert(0, HvTAPISchUserAdditionalInfoResponse::MAX_EDIT_PAGE_BYTES, ' ');
    HvTAPISchUserAdditionalInfoResponse response;
    response.setSchedules(records({"5"}));
    response.scrapeEditPage(large, "5");
    EXPECT_EQ("old", response.getSchedules().at("5").getVisitLocation());
    // Erasing from the front trims the string to exactly MAX_EDIT_PAGE_BYTES bytes and keeps the
    // markup, which sits at the end.
    large.erase(0, large.size() - HvTAPISchUserAdditionalInfoResponse::MAX_EDIT_PAGE_BYTES);
    response.scrapeEditPage(large, "5");
    EXPECT_EQ("big", response.getSchedules().at("5").getVisitLocation()) << "at the cap";
}

}  // namespace
