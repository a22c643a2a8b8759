/*
 * Checks the form bodies built to create or change a schedule (schcmdentry) and to delete one
 * (schdel), plus the sid and error number read from the entry reply. The fixture helper fields()
 * builds a body, checks its length, cookie and fixed prefix, and returns what follows the prefix.
 * Most cases start from weekly(), alter one aspect through a lambda and compare only the slice
 * that between() cuts out between two field names. The expected strings fix a table-defined field
 * order rather than an alphabetical one. They also show that set and map members are emitted in
 * text order, with every value and key percent-encoded.
 */
#include "client/tamber/api/HvTAPISchUserEntryRequest.h"

#include <gtest/gtest.h>

#include <functional>

#include "client/tamber/api/HvTAPISchUserDeleteRequest.h"
#include "client/tamber/api/HvTAPISchUserEntryResponse.h"
#include "runtime/Ms932.h"
#include "tests/tamber/TamberFixture.h"

namespace {

using Qmsy::API::HvTAPISchUserDeleteRequest;
using Qmsy::API::HvTAPISchUserEntryRequest;
using Qmsy::API::HvTAPISchUserEntryResponse;
using Qmsy::Entity::HvTSchUser;

// The session and the constant t=1 come before any record field. fields() checks that this prefix
// sits at position 0 and then cuts it off.
const char* const SUFFIX = "cmd=schcmdentry&rssid=s&t=1";
// What follows the session suffix for a default record of one day, new interface.
const char* const MINIMAL =
    "&startdate=20240410&enddate=20240410&starttime=&endtime=&event=--&Detail=&place=--"
    "&Other=&Memo=&public_level=&repeat=";

// Only the two dates are set, yet event and place still come out as -- and every other listed
// field is sent empty.
HvTSchUser oneDay() {
    HvTSchUser schedule;
    schedule.setStartDate("20240410");
    schedule.setEndDate("20240410");
    return schedule;
}

// This series has id 103, repeat w, interval 1 and the weekday string 1000000. The id only shows
// up as sid in change bodies.
HvTSchUser weekly() {
    HvTSchUser schedule = oneDay();
    schedule.setId("103");
    schedule.setEndDate("20240630");
    schedule.setRepeat("w");
    schedule.setInterval("1");
    schedule.setEveryWeekDay("1000000");
    return schedule;
}

// Visible to the users 7 and 12 only.
void restrictViewers(HvTSchUser& schedule) {
    schedule.setPublicLevel("permission");
    // Given as 7 then 12, the permit_user fields come out as 12 then 7, in text order.
    schedule.permitUser = {"7", "12"};
}

// The part of `body` from `first` (a field) up to and including `last`.
std::string between(const std::string& body, const std::string& first, const std::string& last) {
    // The search for last starts at first, so an earlier occurrence of last is ignored. If first
    // is missing, searching from npos also yields npos, and the returned text embeds the whole
    // body for the failure message.
    const size_t from = body.find(first);
    const size_t to = body.find(last, from);
    if (from == std::string::npos || to == std::string::npos) {
        return "(missing in " + body + ")";
    }
    // The slice runs through the end of last, so the expected strings include both bounding field
    // names.
    return body.substr(from, to + last.size() - from);
}

class HvTAPISchUserEntryRequestTest : public QmsyTest::TamberTest {
  protected:
    // The body after the session suffix.
    static std::string fields(const HvTSchUser& schedule, bool isNew, bool newInterface,
                              const std::string& openPerm = "1", const std::string& kind = "3",
                              const std::string& day = std::string()) {
        // openPerm, kind and day only reach the body on certain paths. Viewers need openPerm "1",
        // and modkind and seldate appear only when a repeating record is changed.
        HvTAPISchUserEntryRequest request;
        const std::string body =
            request.buildBody("s", "t", schedule, isNew, newInterface, openPerm, kind, day);
        EXPECT_EQ(static_cast<std::streamsize>(body.size()), request.getContentLength());
        EXPECT_EQ("hvqSid=s", request.get("Cookie"));
        EXPECT_EQ(0u, body.find(SUFFIX)) << body;
        return body.substr(std::string(SUFFIX).size());
    }
};

TEST_F(HvTAPISchUserEntryRequestTest, NewRecordOfOneDay) {
    // A new one-day record still sends empty starttime, Detail, Memo and similar fields, unlike
    // the memo request, which leaves unset fields out.
    EXPECT_EQ(MINIMAL, fields(oneDay(), true, true));
    EXPECT_EQ(
        "&startdate=20240410&enddate=20240410&starttime=&endtime=&event=--&Detail=&place=--"
        "&Other=&Memo=&repeat=",
        fields(oneDay(), true, false))
        << "no level on the old interface while it is not set";
    HvTAPISchUserEntryRequest request;
    EXPECT_EQ("/cgi-bin/hvtm/hvtmr.cgi", request.getURI());
}

TEST_F(HvTAPISchUserEntryRequestTest, FieldsChosenByTheRecord) {
    // first and last name the fields that bound the compared slice. The loop also checks every
    // case for a permit_user following an empty public_level.
    const struct Case {
        const char* name;
        std::function<void(HvTSchUser&)> change;
        bool isNew;
        bool newInterface;
        const char* openPerm;
        const char* kind;
        const char* first;
        const char* last;
        const char* expected;
    } cases[] = {
        {"repetitions replace the end date", [](HvTSchUser& s) { s.setFreqCount(5); }, true, true,
         "1", "3", "&startdate=", "&starttime=", "&startdate=20240410&rependtimes=5&starttime="},
        {"no repetitions for listed dates",
         [](HvTSchUser& s) {
             s.setFreqCount(5);
             // With listed dates under repeat r, the count of 5 gives no rependtimes. The weekly
             // end date stays, and the dates are emitted sorted.
             s.setRepeat("r");
             s.dates = {"20240417", "20240410"};
         },
         true, true, "1", "3", "&startdate=", "&repeat=r",
         "&startdate=20240410&enddate=20240630&starttime=&endtime=&event=--&Detail=&place=--"
         "&Other=&Memo=&public_level=&dates=20240410&dates=20240417&repeat=r"},
        {"no repetitions for a count of 0", [](HvTSchUser& s) { s.setFreqCount(0); }, true, true,
         "1", "3", "&startdate=", "&starttime=", "&startdate=20240410&enddate=20240630&starttime="},
        {"change of the whole series", [](HvTSchUser&) {}, false, true, "1", "3",
         "&sid=", "&startdate=", "&sid=103&modkind=3&startdate="},
        {"change of one occurrence", [](HvTSchUser&) {}, false, true, "1", "1",
         "&sid=", "&startdate=", "&sid=103&modkind=1&seldate=20240415&startdate="},
        {"change without repeat", [](HvTSchUser& s) { s.setRepeat(""); }, false, true, "1", "1",
         "&sid=", "&startdate=", "&sid=103&startdate="},
        {"flags on", [](HvTSchUser& s) { s.setOutFlg("1"), s.setReserve("1"), s.setRankFlg("1"); },
         true, true, "1", "3",
         "&Memo=", "&public_level=", "&Memo=&outflg=2&reserve=2&rankflg=2&public_level="},
        {"flags off", [](HvTSchUser& s) { s.setOutFlg("0"), s.setReserve("x"), s.setRankFlg("0"); },
         true, true, "1", "3",
         "&Memo=", "&public_level=", "&Memo=&outflg=1&reserve=1&rankflg=1&public_level="},
        {"viewers with openperm", restrictViewers, true, true, "1", "3", "&public_level=",
         "&interval=", "&public_level=permission&permit_user=12&permit_user=7&interval="},
        {"viewers without openperm", restrictViewers, false, true, "0", "3",
         "&public_level=", "&interval=", "&public_level=&interval="},
        {"secret with openperm", [](HvTSchUser& s) { s.setPublicLevel("secret"); }, true, true, "1",
         "3", "&public_level=", "&interval=", "&public_level=secret&interval="},
        {"secret level without openperm", [](HvTSchUser& s) { s.setLevel("1"); }, false, false, "0",
         "3", "&Memo=", "&interval=", "&Memo=&level=0&interval="},
        {"secret level with openperm", [](HvTSchUser& s) { s.setLevel("1"); }, false, false, "1",
         "3", "&Memo=", "&interval=", "&Memo=&level=1&interval="},
        {"normal level", [](HvTSchUser& s) { s.setLevel("0"); }, false, false, "1", "3",
         "&Memo=", "&interval=", "&Memo=&level=0&interval="},
        {"monthly on a weekday",
         [](HvTSchUser& s) {
             // A monthly repeat on a weekday adds everyweek right after everyweekday.
             s.setRepeat("m");
             s.setEveryWeekDay("0010000");
             s.setEveryWeek("2");
         },
         true, true, "1", "3", "&interval=", "&repeat=m",
         "&interval=1&everyweekday=0010000&everyweek=2&repeat=m"},
        {"visitors in key text order",
         [](HvTSchUser& s) {
             // Keys 1, 2 and 10 are emitted in text order 1, 10, 2. Each key gives officename,
             // members and Name fields, even when they are empty.
             s.visit["1"].setOfficeName("A");
             s.visit["2"].setOfficeName("B");
             s.visit["10"].setOfficeName("J");
             s.visit["10"].setMembers("3");
             s.visit["10"].setName("N");
         },
         true, true, "1", "3", "&repeat=w", "&visit_Name2=",
         "&repeat=w&visit_officename1=A&visit_members1=&visit_Name1="
         "&visit_officename10=J&visit_members10=3&visit_Name10=N"
         "&visit_officename2=B&visit_members2=&visit_Name2="},
        {"values with & and = stay one value",
         [](HvTSchUser& s) {
             // Values and visit keys are both percent-encoded, so & and = inside them cannot start
             // a new field.
             s.setDetail("a&b=c");
             s.setFlag("1&x=2");
             s.pids = {"1&pids=2"};
             s.visit["1&x"].setName("n=1");
         },
         true, true, "1", "3", "&Detail=", "&visit_Name1%26x=n%3D1",
         "&Detail=a%26b%3Dc&place=--&Other=&Memo=&flag=1%26x%3D2&public_level="
         "&pids=1%26pids%3D2&interval=1&everyweekday=1000000&repeat=w"
         "&visit_officename1%26x=&visit_members1%26x=&visit_Name1%26x=n%3D1"},
        {"the rest in table order",
         [](HvTSchUser& s) {
             s.setO365TeamsFlg("1");
             s.setIconNo("4");
             // pids given as 2, 10 come out as 10 then 2, in text order.
             s.pids = {"2", "10"};
             s.setApprovReq("1");
             s.setAprvMailNotice("0");
             s.otherTo = {"5"};
             s.setTagColor("red");
             s.setAlarm("1");
             s.setAlarmTime("10");
             s.setSchColor("blue");
             s.setVisitContact("c");
             s.setVisitLocation("l");
             s.setVisitLocationDtl("d");
             s.setVisitNote("n");
         },
         true, true, "1", "3", "&o365_teams_flg=", "&visit_note=n",
         "&o365_teams_flg=1&public_level=&iconno=4&pids=10&pids=2&approvereq=1"
         "&aprvmailnotice=0&otherto=5&interval=1&everyweekday=1000000&repeat=w&tagcolor=red"
         "&alarm=1&alarmtime=10&schcolor=blue&visit_contact=c&visit_location=l"
         "&visit_locationdtl=d&visit_note=n"},
    };
    for (const Case& c : cases) {
        // Each case starts from weekly(), and as the flag cases show, a flag of "1" is sent as 2
        // and any other value, such as "0" or "x", as 1. A level of "1" is sent as 0 unless
        // openPerm is "1".
        HvTSchUser schedule = weekly();
        c.change(schedule);
        // The day passed here appears as seldate only when one occurrence (kind 1) of a repeating
        // record is changed. Kind 3 sends modkind without seldate, and a record without repeat
        // sends neither.
        const std::string body =
            fields(schedule, c.isNew, c.newInterface, c.openPerm, c.kind, "20240415");
        EXPECT_EQ(c.expected, between(body, c.first, c.last)) << c.name;
        // If public_level is emitted empty, no permit_user may follow it. When no empty
        // public_level is present, the outer find returns npos and the inner search also finds
        // nothing.
        EXPECT_EQ(std::string::npos, body.find("permit_user", body.find("&public_level=&")))
            << c.name;
    }
}

// sid is read as text from either a number or a string. On ng the sid is dropped. errorNo and the
// MS932 message, with <br> removed, are set only when both errorno and errormessage are present.
TEST(HvTAPISchUserEntryResponseTest, SidAndErrorNumber) {
    const struct {
        const char* body;
        const char* status;
        const char* sid;
        const char* errorNo;
        std::string error;
    } cases[] = {
        {R"({"status":"ok","sid":4711})", "ok", "4711", "", ""},
        {R"({"status":"ok","sid":"s-1"})", "ok", "s-1", "", ""},
        {R"({"status":"ok"})", "ok", "", "", ""},
        {R"({"status":"ng","errorno":-2123,"errormessage":"a<br>b","sid":"9"})", "ng", "", "-2123",
         Qmsy::toMs932("エラーコード -2123：ab")},
        {R"({"status":"ng","errorno":-2123})", "ng", "", "", ""},
        {R"({"status":"ng","errormessage":"x"})", "ng", "", "", ""},
        {"[1]", "", "", "", "root is not object."},
        {"{", "", "", "", "syntax error at line 1 near: "},
    };
    for (const auto& c : cases) {
        HvTAPISchUserEntryResponse response;
        response.parse(c.body);
        EXPECT_EQ(c.status, response.getStatus()) << c.body;
        EXPECT_EQ(c.sid, response.getSid()) << c.body;
        EXPECT_EQ(c.errorNo, response.getErrorNo()) << c.body;
        EXPECT_EQ(c.error, response.getErrorMessage()) << c.body;
    }
}

class HvTAPISchUserDeleteRequestTest : public QmsyTest::TamberTest {};

TEST_F(HvTAPISchUserDeleteRequestTest, KindAndDateOnlyForARepeatingSchedule) {
    // modkind appears only for a repeating record. seldate is added for kinds 1 and 2 but not for
    // kind 3 or an arbitrary kind. The id and kind are percent-encoded, and message and
    // sendhowto=4 close every body here.
    const struct {
        bool repeating;
        const char* kind;
        const char* date;
        const char* fields;
    } cases[] = {
        {true, "1", "20240415", "&sid=10%263&modkind=1&seldate=20240415"},
        {true, "2", "20240415", "&sid=10%263&modkind=2&seldate=20240415"},
        {true, "3", "20240415", "&sid=10%263&modkind=3"},
        {true, "x&y", "20240415", "&sid=10%263&modkind=x%26y"},
        {false, "1", "20240415", "&sid=10%263"},
    };
    for (const auto& c : cases) {
        HvTSchUser schedule;
        schedule.setId("10&3");
        schedule.setRepeat(c.repeating ? "r" : "");
        HvTAPISchUserDeleteRequest request;
        const std::string body = request.buildBody("s", "t", schedule, c.kind, c.date);
        EXPECT_EQ(std::string("cmd=schdel&rssid=s&t=1") + c.fields + "&message=&sendhowto=4", body)
            << c.kind;
        EXPECT_EQ(static_cast<std::streamsize>(body.size()), request.getContentLength());
        EXPECT_EQ("hvqSid=s", request.get("Cookie"));
    }
}

}  // namespace
