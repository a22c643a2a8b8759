/*
 * Tests CICalendarPeriod, a start date-time paired with an end and a duration that agree with each
 * other. useDuration decides only whether generate writes the end or the duration after the slash.
 * parse reads either form and derives the missing one: a duration gives an end, and an end gives a
 * duration. textOf captures generate's output so the written text can be compared.
 */
#include "runtime/CICalendarPeriod.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/runtime/DateTimeTestSupport.h"

namespace {

using namespace iCal;
using QmsyTest::utcZone;

std::string textOf(const CICalendarPeriod& p) {
    std::ostringstream os;
    p.generate(os);
    return os.str();
}

TEST(CICalendarPeriodTest, DefaultAndFromStartAndEnd) {
    const CICalendarPeriod empty;
    // A default period runs from the epoch to the epoch and is written without a zone suffix.
    EXPECT_EQ("19700101T000000/19700101T000000", textOf(empty));
    EXPECT_FALSE(empty.useDuration);
    EXPECT_EQ(0, empty.duration.getTotalSeconds());

    const CICalendarPeriod span(CICalendarDateTime(2024, 1, 1, 9, 0, 0, utcZone()),
                                CICalendarDateTime(2024, 1, 1, 10, 30, 0, utcZone()));
    EXPECT_FALSE(span.useDuration);
    // Building from a start and an end derives the duration: 10:30 minus 09:00 is 5400 seconds.
    EXPECT_EQ(5400, span.duration.getTotalSeconds());
    EXPECT_EQ("20240101T090000Z/20240101T103000Z", textOf(span));

    CICalendarPeriod copy(span);
    EXPECT_EQ(textOf(span), textOf(copy));
    // Switching useDuration changes only the output form; the duration already held is written as
    // PT1H30M.
    copy.useDuration = true;
    CICalendarPeriod assigned;
    assigned = copy;
    EXPECT_EQ("20240101T090000Z/PT1H30M", textOf(assigned));
}

TEST(CICalendarPeriodTest, ParseAndGenerateRoundTrip) {
    const struct {
        const char* text;
        bool useDuration;
        const char* end;
        int64_t seconds;
    } cases[] = {
        {"20240101T090000Z/PT1H", true, "20240101T100000Z", 3600},
        {"20240101T090000Z/20240101T103000Z", false, "20240101T103000Z", 5400},
        {"20240101T090000Z/P1W", true, "20240108T090000Z", 604800},
        {"20240131T230000Z/P1DT2H", true, "20240202T010000Z", 93600},
        {"20240101/20240103", false, "20240103", 172800},
        {"20240101T090000/20240101T080000", false, "20240101T080000", -3600},
    };
    // A duration after the slash sets useDuration, and the end is found by adding it: 2024-01-31
    // 23:00 plus one day and two hours crosses the month to 2024-02-02 01:00. Date-only ends give
    // whole days (172800 for two), and an end before the start gives a negative duration. Each
    // period is written back as its input text.
    for (const auto& c : cases) {
        CICalendarPeriod p;
        p.parse(c.text);
        EXPECT_EQ(c.useDuration, p.useDuration) << c.text;
        EXPECT_EQ(c.end, p.end.toText()) << c.text;
        EXPECT_EQ(c.seconds, p.duration.getTotalSeconds()) << c.text;
        EXPECT_EQ(c.text, textOf(p));
    }
}

TEST(CICalendarPeriodTest, ATextAfterTheSlashThatIsNoDurationIsReadAsAnEnd) {
    CICalendarPeriod p;
    // Text after the slash that isn't taken as a duration is read as an end. Here it leaves the
    // default epoch end, so the duration is the epoch minus the start: 0 - 1704099600.
    p.parse("20240101T090000Z/-PT1H");
    EXPECT_FALSE(p.useDuration);
    EXPECT_EQ("19700101T000000", p.end.toText()) << "too short to be read as a date-time";
    EXPECT_EQ("20240101T090000Z", p.start.toText());
    EXPECT_EQ(-1704099600, p.duration.getTotalSeconds());
}

TEST(CICalendarPeriodTest, ParseWithoutSlashChangesNothing) {
    CICalendarPeriod p(CICalendarDateTime(2024, 1, 1, 9, 0, 0, utcZone()),
                       CICalendarDateTime(2024, 1, 1, 10, 0, 0, utcZone()));
    // Text without a slash, and empty text, leave the period unchanged.
    p.parse("20250101T090000Z");
    p.parse("");
    EXPECT_EQ("20240101T090000Z/20240101T100000Z", textOf(p));
    EXPECT_EQ(3600, p.duration.getTotalSeconds());
}

// Whole weeks are described in weeks alone. Otherwise days appear only when nonzero, hours and
// minutes appear whenever a finer unit follows, and a unit of 1 is singular: 90 gives 0 hours, 1
// minute, 30 seconds. Zero gives an empty string, and a negative span is described by its size.
TEST(CICalendarPeriodTest, DescribeDuration) {
    const struct {
        int64_t seconds;
        const char* expected;
    } cases[] = {
        {604800, "1 weeks"},
        {2 * 604800, "2 weeks"},
        {7200, "2 hours"},
        {3600, "1 hour"},
        {86400, "1 day"},
        {2 * 86400, "2 days"},
        {0, ""},
        {90, "0 hours, 1 minute, 30 seconds"},
        {86400 + 1800, "1 day, 0 hours, 30 minutes"},
        {-(2 * 86400 + 3600), "2 days, 1 hour"},
        {1, "0 hours, 0 minutes, 1 second"},
        {86400 + 3600 + 60 + 1, "1 day, 1 hour, 1 minute, 1 second"},
        {-1209600, "2 weeks"},
    };
    for (const auto& c : cases) {
        CICalendarPeriod p;
        p.duration.setTotalSeconds(c.seconds);
        EXPECT_EQ(c.expected, p.describeDuration()) << c.seconds;
    }
}

}  // namespace
