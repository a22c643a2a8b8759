/*
 * Checks how the schedule request builds its form body and how the schedule response reads replies
 * into an HvTSchedules handed to it with setSchedules. The request sends a plain command for one
 * date and view without settings, and a numbered multicmd JSON in every other case. The response
 * reads either one reply or numbered replies. It merges listed schedules into the handed-in set,
 * reads the settings, and collects status and error texts. In deletion-date mode it only narrows
 * the dates to delete. Each test calls the mode setters before parse.
 */
#include "client/tamber/api/HvTAPISchedulesInfoResponse.h"

#include <gtest/gtest.h>

#include "client/tamber/api/HvTAPISchedulesInfoRequest.h"
#include "runtime/Ms932.h"
#include "tests/tamber/TamberFixture.h"

namespace {

using Qmsy::API::DateProcList;
using Qmsy::API::HvTAPISchedulesInfoRequest;
using Qmsy::API::HvTAPISchedulesInfoResponse;
using Qmsy::Entity::HvTSchedules;
using Qmsy::Entity::HvTSchUser;

// Joins the keys of the schedule map as "[key]" in the map's own order, which the expectations
// below take to be string order, so "10" comes before "2".
std::string keys(const HvTSchedules& schedules) {
    std::string text;
    for (const auto& entry : schedules.schedules) {
        text += "[" + entry.first + "]";
    }
    return text;
}

// Builds one listed schedule as JSON text with the same start and end date, fixed times and
// repeat, and a detail of "d" plus the date, so the fields show which item was kept.
std::string item(const std::string& sid, const std::string& date) {
    return R"({"sid":")" + sid + R"(","startdate":")" + date + R"(","enddate":")" + date +
           R"(","starttime":"10:00","endtime":"11:00","detail":"d)" + date + R"(","repeat":"w"})";
}

class HvTAPISchedulesInfoRequestTest : public QmsyTest::TamberTest {};

// Each case checks the exact body, that the content length equals its byte count, and that the
// cookie comes from the first argument; the second argument "t" turns up as the field name in
// "t=1".
TEST_F(HvTAPISchedulesInfoRequestTest, SinglePairWithoutSettingsIsPlainAndTheRestAMulticmd) {
    const DateProcList one = {{"20240401", "2w"}};
    // Given with the later date first, yet the multicmd bodies list it last, so commands go out in
    // ascending date order rather than in list order.
    const DateProcList two = {{"20240415", "d"}, {"20240401", "2w"}};
    const struct {
        const DateProcList* views;
        bool withSettings;
        const char* body;
    } cases[] = {
        {&one, false, "cmd=schprivate&rssid=s&t=1&id=4&date=20240401&proc=2w"},
        {&one, true,
         R"(multicmd={"0":{"cmd":"schpsetgen"},"1":{"cmd":"schprivate","date":"20240401",)"
         R"("proc":"2w"}}&rssid=s&t=1)"},
        {&two, false,
         R"(multicmd={"0":{"cmd":"schprivate","date":"20240401","proc":"2w"},)"
         R"("1":{"cmd":"schprivate","date":"20240415","proc":"d"}}&rssid=s&t=1)"},
        {&two, true,
         R"(multicmd={"0":{"cmd":"schpsetgen"},"1":{"cmd":"schprivate","date":"20240401",)"
         R"("proc":"2w"},"2":{"cmd":"schprivate","date":"20240415","proc":"d"}}&rssid=s&t=1)"},
    };
    // Only the first case gets the plain form with the id; in both cases with settings,
    // "schpsetgen" is command "0", and no multicmd body carries an id.
    for (const auto& c : cases) {
        HvTAPISchedulesInfoRequest request;
        const std::string body = request.buildBody("s", "t", "4", *c.views, c.withSettings);
        EXPECT_EQ(c.body, body);
        EXPECT_EQ(static_cast<std::streamsize>(body.size()), request.getContentLength());
        EXPECT_EQ("hvqSid=s", request.get("Cookie"));
    }
}

TEST(HvTAPISchedulesInfoResponseTest, CollectingKeepsTheFirstItemOfEachSchedule) {
    HvTSchedules base;
    base.schedules["5"].setDetail("handed in");
    // Reply "0" carries the settings; reply "1" lists "7" twice, "5", a bare string and an item
    // without a sid; reply "2" gives its one item as an object; reply "3" has its slist as an
    // array.
    const std::string body =
        R"({"status":"ok","servertime":"t","0":{"status":"ok","unit":15,"openperm":"1"},)"
        R"("1":{"status":"ok","accessadd":"1","slist":{"item":[)" +
        item("7", "20240402") + "," + item("5", "20240403") + ",\"x\"," + item("7", "20240401") +
        R"(,{"detail":"no sid"}]}},"2":{"status":"ok","accessadd":"0","slist":{"item":)" +
        item("8", "20240405") + R"(}},"3":{"status":"ok","slist":[)" + item("9", "20240406") +
        "]}}";
    for (const bool details : {false, true}) {
        HvTAPISchedulesInfoResponse response;
        response.setSchedules(base);
        response.setMulticmd(true);
        response.setWithSettings(true);
        response.setReadDetails(details);
        response.parse(body);
        const HvTSchedules& read = response.getSchedules();
        EXPECT_EQ("ok", response.getStatus());
        // "9" is absent because an slist that is an array is not read, and the string and the item
        // without a sid add nothing.
        EXPECT_EQ("[5][7][8]", keys(read));
        // Reply "1" says "1" and reply "2" says "0"; reply "3" gives none and leaves the "0" in
        // place.
        EXPECT_EQ("0", read.getAccessAdd()) << "the last reply with it wins";
        // The number 15 in reply "0" is kept as the text "15".
        EXPECT_EQ("15", response.getUnit());
        EXPECT_EQ("1", response.getOpenPerm());
        // A schedule already in the handed-in set is not overwritten by a listed item with the
        // same sid.
        EXPECT_EQ("handed in", read.schedules.at("5").getDetail());
        // Of the two items for "7", the one listed first (20240402) is kept, not the earlier date;
        // without details only the key is added and every field stays empty.
        const HvTSchUser& first = read.schedules.at("7");
        EXPECT_EQ(details ? "20240402" : "", first.getStartDate());
        EXPECT_EQ(details ? "d20240402" : "", first.getDetail());
        EXPECT_EQ(details ? "10:00" : "", first.getStartTime());
        EXPECT_EQ(details ? "w" : "", first.getRepeat());
    }
}

TEST(HvTAPISchedulesInfoResponseTest, StatusAndErrorTexts) {
    // In multicmd mode an "ng" at the top still lets listings be read and loses its <br>, while an
    // "ng" command reply keeps its <br> and later replies are still read. With settings, reply "0"
    // is the settings answer, its listing is not read, and the command count includes it.
    const struct {
        bool multicmd;
        bool withSettings;
        size_t commands;  // sent in the multicmd
        std::string body;
        const char* status;
        std::string error;
        const char* keys;
    } cases[] = {
        {true, false, 1,
         R"({"status":"ng","errorno":-1,"errormessage":"a<br>b","0":{"status":"ok","slist":)"
         R"({"item":{"sid":"3"}}}})",
         "ng", Qmsy::toMs932("エラーコード -1：ab"), "[3]"},
        {true, false, 3,
         R"({"status":"ok","0":{"status":"ok"},"1":{"status":"ng","errorno":-1,)"
         R"("errormessage":"a<br>b"},"2":{"status":"ok","slist":{"item":{"sid":"4"}}}})",
         "ng", Qmsy::toMs932("エラーコード -1：a<br>b"), "[4]"},
        {true, true, 1, R"({"status":"ok","0":{"status":"ok","slist":{"item":{"sid":"4"}}}})", "ok",
         "", ""},
        {true, false, 1, R"({"0":{"status":"ok"}})", "", "status is not found.", ""},
        // A command without its answer (or with one without a status) is no empty listing.
        {true, false, 2, R"({"status":"ok","0":{"status":"ok","slist":{"item":{"sid":"3"}}}})", "",
         "no answer to command 1.", "[3]"},
        {true, true, 2, R"({"status":"ok","1":{"status":"ok","slist":{"item":{"sid":"3"}}}})", "",
         "no answer to command 0.", "[3]"},
        {true, false, 1, R"({"status":"ok","0":{"slist":{"item":{"sid":"4"}}}})", "",
         "status is not found.no answer to command 0.", ""},
        {true, false, 2, R"({"status":"ok","0":{"status":"ok"},"1":[]})", "",
         "no answer to command 1.", ""},
        {false, false, 0, R"({"status":"ok","slist":{"item":[{"sid":"6"}]}})", "ok", "", "[6]"},
        {false, false, 0, R"({"status":"ng","errorno":-2,"errormessage":"x<br>"})", "ng",
         Qmsy::toMs932("エラーコード -2：x<br>"), ""},
        {false, false, 0, R"({"slist":{"item":[{"sid":"6"}]}})", "", "status is not found.", ""},
        {false, false, 0, "{", "", "syntax error at line 1 near: ", ""},
        {false, false, 0, "[]", "", "root is not object.", ""},
    };
    // A missing answer, one that is not an object or one without a status adds "no answer to
    // command n." and leaves the status empty, but listings already read stay. Without multicmd
    // the listing sits at the top level and an "ng" keeps its <br>. A missing status, broken JSON
    // or a non-object root gives an empty status and no schedules.
    for (const auto& c : cases) {
        HvTAPISchedulesInfoResponse response;
        response.setMulticmd(c.multicmd);
        response.setWithSettings(c.withSettings);
        response.setCommandCount(c.commands);
        response.parse(c.body);
        EXPECT_EQ(c.status, response.getStatus()) << c.body;
        EXPECT_EQ(c.error, response.getErrorMessage()) << c.body;
        EXPECT_EQ(c.keys, keys(response.getSchedules())) << c.body;
    }

    // Replies "0" to "11" are read in text order: the last one read decides the status.
    std::string body = R"({"status":"ok")";
    // The keys sort as 0, 1, 10, 11, 2 … 9, so reply "9" with "late" is read after "11", and its
    // status is the one left.
    for (int number = 0; number <= 11; ++number) {
        body += ",\"" + std::to_string(number) + "\":{\"status\":\"" +
                (number == 9 ? "late" : "ok") + "\",\"slist\":{\"item\":{\"sid\":\"" +
                std::to_string(number) + "\"}}}";
    }
    HvTAPISchedulesInfoResponse ordered;
    ordered.setMulticmd(true);
    ordered.parse(body + "}");
    EXPECT_EQ("late", ordered.getStatus());
    // Every reply's item is read, including that of "9", whose status is not "ok".
    EXPECT_EQ("[0][1][10][11][2][3][4][5][6][7][8]", keys(ordered.getSchedules()));
}

TEST(HvTAPISchedulesInfoResponseTest, DeletionDatesKeepTheDatesNoLongerListed) {
    HvTSchedules base;
    HvTSchUser& weekly = base.schedules["7"];
    weekly.setId("7");
    weekly.repeatDates = {"20240401", "20240408", "20240415"};
    // Only ids named here get deletion dates worked out; "missing" names no schedule in the set,
    // and "8" has repeat dates but is not named.
    base.repeatedScheduleIds = {"7", "missing"};
    HvTSchUser& single = base.schedules["8"];
    single.repeatDates = {"20240401"};

    HvTAPISchedulesInfoResponse first;
    first.setSchedules(base);
    first.setMulticmd(true);
    first.setDeleteDatesMode(true);
    // "7" is listed on 20240401 only, "9" is not in the set, and "missing" is named but absent
    // from it.
    first.parse(
        R"({"status":"ok","0":{"status":"ok","slist":{"item":[)"
        R"({"sid":"7","startdate":"20240401"},{"sid":"8","startdate":"20240401"},)"
        R"({"sid":"9","startdate":"20240408"},{"sid":"missing","startdate":"20240408"}]}}})");
    // For "7" the dates to delete are its repeat dates less the listed one: {0401, 0408, 0415}
    // minus {0401} leaves {0408, 0415}, and its flag is set.
    const HvTSchedules afterFirst = first.getSchedules();
    EXPECT_TRUE(afterFirst.schedules.at("7").getDeleteDatesFlg());
    EXPECT_EQ((std::set<std::string>{"20240408", "20240415"}),
              afterFirst.schedules.at("7").deleteDates);
    EXPECT_EQ(afterFirst.schedules.at("7").deleteDates,
              afterFirst.schedules.at("7").serverDeleteDates);
    // "8" was listed but is not in repeatedScheduleIds, so it gets no flag and no dates.
    EXPECT_FALSE(afterFirst.schedules.at("8").getDeleteDatesFlg());
    EXPECT_TRUE(afterFirst.schedules.at("8").deleteDates.empty());
    EXPECT_EQ("[7][8]", keys(afterFirst)) << "deletion-date mode adds nothing";

    // A later batch strikes out of the same dates instead of starting afresh.
    HvTAPISchedulesInfoResponse second;
    // Starts from the first result without setMulticmd, so the single item is read from the
    // top-level listing.
    second.setSchedules(afterFirst);
    second.setDeleteDatesMode(true);
    second.parse(R"({"status":"ok","slist":{"item":{"sid":"7","startdate":"20240415"}}})");
    // Listing 20240415 removes it from {0408, 0415}; starting again from the repeat dates would
    // have given {0401, 0408}.
    EXPECT_EQ((std::set<std::string>{"20240408"}),
              second.getSchedules().schedules.at("7").deleteDates);
    EXPECT_EQ((std::set<std::string>{"20240408"}),
              second.getSchedules().schedules.at("7").serverDeleteDates);
}

}  // namespace
