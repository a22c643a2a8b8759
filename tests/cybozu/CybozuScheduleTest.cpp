/*
 * Tests CybozuSchedule and its nested parts. First, the conversions between the peer's forms (ISO
 * date-time with "Z" or an offset, date, time) and the compact forms (yyyymmdd, hhmmss,
 * yyyymmddThhmmss). Then the accessors, the defaults, the type predicates, deep copies and the
 * text form. Last, how RepeatInfo turns an exclusion date into a whole day in the user's zone. The
 * conversion cases run under four TZ settings to show that their results depend only on the text,
 * not on the process's zone. The repeating helper builds one schedule with every nested part
 * filled, for the clone and text-form tests.
 */
#include "client/cybozu/entity/CybozuSchedule.h"

#include <gtest/gtest.h>

#include "client/cybozu/CalendarObjectException.h"
#include "runtime/Ms932.h"
#include "store/UserSettings.h"
#include "tests/cybozu/CybozuFixture.h"

namespace {

using Qmsy::Entity::CybozuSchedule;
using RepeatInfo = CybozuSchedule::RepeatInfo;

// Peer date-times come out at +09:00: "Z" adds nine hours (15:00Z gives 00:00 the next day),
// "+08:00" adds one, "-05:00" adds fourteen, and "+09:00" or no offset is kept. Malformed input
// gives "": missing seconds, a space separator, month 13, an offset without a colon, or trailing
// characters. The March 10 and November 3 cases fall on New York's daylight-saving changes, so no
// local shift may leak in.
TEST(CybozuScheduleTest, ConversionsBetweenPeerAndCompactFormsInEveryLocalZone) {
    using Convert = std::string (*)(const std::string&);
    const struct {
        Convert convert;
        const char* name;
        const char* in;
        const char* out;
    } cases[] = {
        {CybozuSchedule::fromCybozuDateTime, "from date-time", "2013-05-01T15:00:00Z",
         "20130502T000000"},
        {CybozuSchedule::fromCybozuDateTime, "from date-time", "2013-12-31T20:59:59Z",
         "20140101T055959"},
        {CybozuSchedule::fromCybozuDateTime, "from date-time", "2013-03-10T06:30:00Z",
         "20130310T153000"},
        {CybozuSchedule::fromCybozuDateTime, "from date-time", "2013-11-03T05:30:00Z",
         "20131103T143000"},
        {CybozuSchedule::fromCybozuDateTime, "from date-time", "2013-05-01T15:00:00+09:00",
         "20130501T150000"},
        {CybozuSchedule::fromCybozuDateTime, "from date-time", "2013-05-01T15:00:00",
         "20130501T150000"},
        {CybozuSchedule::fromCybozuDateTime, "from date-time", "2013-05-01T15:00:00+08:00",
         "20130501T160000"},
        {CybozuSchedule::fromCybozuDateTime, "from date-time", "2013-05-01T15:00:00-05:00",
         "20130502T050000"},
        {CybozuSchedule::fromCybozuDateTime, "from date-time", "", ""},
        {CybozuSchedule::fromCybozuDateTime, "from date-time", "2013-05-01T15:00", ""},
        {CybozuSchedule::fromCybozuDateTime, "from date-time", "2013-05-01 15:00:00", ""},
        {CybozuSchedule::fromCybozuDateTime, "from date-time", "2013-13-01T00:00:00Z", ""},
        {CybozuSchedule::fromCybozuDateTime, "from date-time", "2013-05-01T15:00:00+0900", ""},
        {CybozuSchedule::fromCybozuDateTime, "from date-time", "2013-05-01T15:00:00ZZ", ""},
        {CybozuSchedule::fromCybozuDate, "from date", "2013-05-01", "20130501"},
        {CybozuSchedule::fromCybozuDate, "from date", "2013-5-01", ""},
        {CybozuSchedule::fromCybozuDate, "from date", "2013-05-01x", ""},
        {CybozuSchedule::fromCybozuDate, "from date", " 013-05-01", ""},
        {CybozuSchedule::fromCybozuTime, "from time", "09:30:00", "093000"},
        {CybozuSchedule::fromCybozuTime, "from time", "25:00:00", ""},
        {CybozuSchedule::fromCybozuTime, "from time", "09:30", ""},
        {CybozuSchedule::toCybozuDate, "to date", "20130501", "2013-05-01"},
        {CybozuSchedule::toCybozuDate, "to date", "2013050", ""},
        {CybozuSchedule::toCybozuTime, "to time", "093000", "09:30:00"},
        {CybozuSchedule::toCybozuDateTime, "to date-time", "20130501T093000",
         "2013-05-01T09:30:00"},
        {CybozuSchedule::toCybozuDateTime, "to date-time", "20130501T093000Z", ""},
        {CybozuSchedule::toCybozuDateTime, "to date-time", "", ""},
        // Years before 1000 keep four digits both ways.
        {CybozuSchedule::fromCybozuDate, "from date", "0999-05-10", "09990510"},
        {CybozuSchedule::toCybozuDate, "to date", "09990510", "0999-05-10"},
        {CybozuSchedule::fromCybozuDateTime, "from date-time", "0999-05-10T15:00:00Z",
         "09990511T000000"},
        {CybozuSchedule::fromCybozuDateTime, "from date-time", "0001-01-01T09:00:00+09:00",
         "00010101T090000"},
        {CybozuSchedule::toCybozuDateTime, "to date-time", "00000101T000000",
         "0000-01-01T00:00:00"},
    };
    for (const char* zone : {"UTC", "Asia/Tokyo", "America/New_York", "Europe/Berlin"}) {
        // The zone is set anew for each pass and put back when the pass ends.
        QmsyTest::ScopedTimezone tz(zone);
        for (const auto& c : cases) {
            EXPECT_EQ(c.out, c.convert(c.in)) << zone << " " << c.name << " " << c.in;
        }
    }
}

// Setters take the compact forms and getters return them unchanged. Only toElement writes the peer
// form, here "2013-05-01" in the first child of "when".
TEST(CybozuScheduleTest, AccessorsTakeAndGiveCompactForms) {
    CybozuSchedule::Date date;
    date.setStart("20130501");
    EXPECT_EQ("20130501", date.getStart());
    CybozuSchedule::DateTime datetime;
    datetime.setEnd("20130501T093000");
    EXPECT_EQ("20130501T093000", datetime.getEnd());
    RepeatInfo::Condition condition;
    condition.setStartTime("093000");
    condition.setEndDate("20131231");
    EXPECT_EQ("093000", condition.getStartTime());
    EXPECT_EQ("20131231", condition.getEndDate());
    EXPECT_EQ("", condition.getStartDate());

    auto schedule = std::make_shared<CybozuSchedule>();
    schedule->addDate(std::make_shared<CybozuSchedule::Date>(date));
    auto document = QmsyTest::parseXml("<r/>");
    const auto element = schedule->toElement(*document, false);
    EXPECT_EQ("2013-05-01",
              static_cast<Poco::XML::Element*>(element->getChildElement("when")->firstChild())
                  ->getAttribute("start"));
}

TEST(CybozuScheduleTest, NewScheduleAndPredicates) {
    const CybozuSchedule schedule;
    // A new schedule has "-1" for its id and its version. With no event type or public type, every
    // type predicate is false.
    EXPECT_EQ("-1", schedule.getId());
    EXPECT_EQ("-1", schedule.getVersion());
    EXPECT_EQ("", schedule.getEventType());
    EXPECT_EQ("", schedule.getPlan());
    EXPECT_FALSE(schedule.isAllday() || schedule.isStartOnly());
    EXPECT_FALSE(schedule.getCustomer() || schedule.getRepeatInfo());
    EXPECT_TRUE(schedule.getMembers().empty() && schedule.getDatetimes().empty() &&
                schedule.getDates().empty() && schedule.getFollows().empty());
    EXPECT_FALSE(schedule.isNormal() || schedule.isRepeat() || schedule.isTemporary() ||
                 schedule.isBanner() || schedule.isPrivate());

    // "day" is daily, "weekday" and "week" are weekly, and "month" and the nth or last week forms
    // are monthly. Matching is case-sensitive, so "Week" is none of them.
    const struct {
        const char* type;
        bool daily, weekly, monthly;
    } conditions[] = {
        {"day", true, false, false},      {"weekday", false, true, false},
        {"week", false, true, false},     {"month", false, false, true},
        {"1stweek", false, false, true},  {"4thweek", false, false, true},
        {"lastweek", false, false, true}, {"Week", false, false, false},
    };
    for (const auto& c : conditions) {
        RepeatInfo::Condition condition;
        condition.setType(c.type);
        EXPECT_EQ(c.daily, condition.isDaily()) << c.type;
        EXPECT_EQ(c.weekly, condition.isWeekly()) << c.type;
        EXPECT_EQ(c.monthly, condition.isMonthly()) << c.type;
    }
    // The event type and the public type are separate, so a schedule can be banner and private at
    // once.
    CybozuSchedule banner;
    banner.setEventType("banner");
    banner.setPublicType("private");
    EXPECT_TRUE(banner.isBanner() && banner.isPrivate() && !banner.isNormal());
}

// Fills a member, a weekly condition with start date and time, two exclusions and a follow, so
// that deep copies and the text form reach every nested part.
std::shared_ptr<CybozuSchedule> repeating() {
    auto schedule = std::make_shared<CybozuSchedule>();
    schedule->setEventType("repeat");
    schedule->setPlan("会議");
    auto member = std::make_shared<CybozuSchedule::Member>();
    member->setType(1);
    member->setId("2");
    schedule->addMember(member);
    auto info = std::make_shared<RepeatInfo>();
    auto condition = std::make_shared<RepeatInfo::Condition>();
    condition->setType("week");
    condition->setStartDate("20130501");
    condition->setStartTime("093000");
    info->setCondition(condition);
    for (const char* day : {"20130508T000000", "20130515T000000"}) {
        auto exclusion = std::make_shared<RepeatInfo::ExclusiveDatetime>();
        exclusion->setStart(day);
        info->addExclusiveDatetime(exclusion);
    }
    schedule->setRepeatInfo(info);
    auto follow = std::make_shared<CybozuSchedule::Follow>();
    follow->setText("了解");
    schedule->addFollow(follow);
    return schedule;
}

// Each nested object of the copy is new: changes to its member, condition, first exclusion, follow
// and plan leave the source alone. The source's full text still equals that of a fresh build.
TEST(CybozuScheduleTest, CloneSharesNothing) {
    const auto source = repeating();
    const auto copy = source->clone();
    copy->getMembers().front()->setId("99");
    copy->getRepeatInfo()->getCondition()->setType("day");
    copy->getRepeatInfo()->getExclusiveDatetimes().front()->setStart("20200101T000000");
    copy->getFollows().front()->setText("changed");
    copy->setPlan("変更");
    EXPECT_EQ("2", source->getMembers().front()->getId());
    EXPECT_EQ("week", source->getRepeatInfo()->getCondition()->getType());
    EXPECT_EQ("20130508T000000", source->getRepeatInfo()->getExclusiveDatetimes()[0]->getStart());
    EXPECT_EQ("了解", source->getFollows().front()->getText());
    EXPECT_EQ("会議", source->getPlan());
    EXPECT_EQ(source->toString(true), repeating()->toString(true));

    // A RepeatInfo without a condition copies to a distinct RepeatInfo whose condition stays
    // empty.
    CybozuSchedule bare;
    bare.setRepeatInfo(std::make_shared<RepeatInfo>());
    const auto bareCopy = bare.clone();
    EXPECT_TRUE(bareCopy->getRepeatInfo());
    EXPECT_FALSE(bareCopy->getRepeatInfo()->getCondition());
    EXPECT_NE(bare.getRepeatInfo(), bareCopy->getRepeatInfo());
}

// Without repeat info, START and END come from the first datetime, or "--" when there is none.
// With repeat info they are built from the condition's date and time joined by "T", so empty parts
// give "T". REPEAT shows the condition type and DELDATE the number of exclusions. The detailed
// form adds ID, PLAN (in MS932) and DETAIL.
TEST(CybozuScheduleTest, TextForm) {
    CybozuSchedule normal;
    normal.setEventType("normal");
    EXPECT_EQ("TYPE[normal] START[--] END[--]", normal.toString(false));
    auto datetime = std::make_shared<CybozuSchedule::DateTime>();
    datetime->setStart("20130501T093000");
    datetime->setEnd("20130501T103000");
    normal.addDatetime(datetime);
    EXPECT_EQ("TYPE[normal] START[20130501T093000] END[20130501T103000]", normal.toString(false));
    EXPECT_EQ("TYPE[repeat] START[20130501T093000] END[T] REPEAT[week] DELDATE[2]",
              repeating()->toString(false));
    EXPECT_EQ("ID[-1] TYPE[repeat] PLAN[" + Qmsy::toMs932("会議") +
                  "] DETAIL[] START[20130501T093000] END[T] REPEAT[week] DELDATE[2]",
              repeating()->toString(true));
    CybozuSchedule conditionless;
    conditionless.setRepeatInfo(std::make_shared<RepeatInfo>());
    EXPECT_EQ("TYPE[] START[T] END[T] REPEAT[] DELDATE[0]", conditionless.toString(false));
}

// A floating date-time has no zone to adjust from, so the call throws, adds nothing and leaves its
// argument as it was. A date-only value and UTC values each become one local day, from midnight to
// the next midnight. The date-only argument is changed by the call (its day ends at 2). UTC 20:00
// on April 30 is 05:00 on May 1 in Tokyo, so that day is May 1. In Bangkok (UTC+7), 16:59 UTC is
// 23:59, so that day is still April 30.
TEST(CybozuScheduleTest, ExclusionDateCoversTheWholeDayInTheUsersZone) {
    auto settings = std::make_shared<Qmsy::DB::UserSettings>();
    settings->setTimezone(Qmsy::DB::UserSettings::ASIA_TOKYO);
    RepeatInfo info;

    iCal::CICalendarDateTime floating(2013, 5, 1, 9, 0, 0);
    try {
        info.addExclusiveDate(floating, settings);
        ADD_FAILURE() << "no exception";
    } catch (const Qmsy::CalendarObjectException& e) {
        EXPECT_EQ("EXDATE AjustToUTC ERROR: TimezoneID is Empty", e.message());
        EXPECT_EQ(0, e.code());
        EXPECT_STREQ("Calendar Object Exception", e.what());
    }
    EXPECT_TRUE(info.getExclusiveDatetimes().empty());
    EXPECT_EQ(9, floating.hours);

    iCal::CICalendarDateTime dateOnly(2013, 5, 1, 0, 0, 0);
    dateOnly.dateOnly = true;
    info.addExclusiveDate(dateOnly, settings);
    EXPECT_EQ(2, dateOnly.day);

    iCal::CICalendarTimezone utc;
    utc.utc = true;
    iCal::CICalendarDateTime evening(2013, 4, 30, 20, 0, 0, utc);
    info.addExclusiveDate(evening, settings);

    settings->setTimezone(Qmsy::DB::UserSettings::ASIA_BANGKOK);
    iCal::CICalendarDateTime bangkok(2013, 4, 30, 16, 59, 0, utc);
    info.addExclusiveDate(bangkok, settings);

    // Three entries: the failed floating call added none.
    ASSERT_EQ(3u, info.getExclusiveDatetimes().size());
    const std::pair<const char*, const char*> expected[] = {
        {"20130501T000000", "20130502T000000"},
        {"20130501T000000", "20130502T000000"},
        {"20130430T000000", "20130501T000000"},
    };
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(expected[i].first, info.getExclusiveDatetimes()[i]->getStart()) << i;
        EXPECT_EQ(expected[i].second, info.getExclusiveDatetimes()[i]->getEnd()) << i;
    }
}

}  // namespace
