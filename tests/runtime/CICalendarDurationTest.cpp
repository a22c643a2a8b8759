/*
 * Tests CICalendarDuration, a signed span stored as a forward flag plus weeks, days, hours,
 * minutes and seconds. setTotalSeconds splits a second count into those fields, and
 * getTotalSeconds adds them back up. generate writes iCalendar duration text such as -P2DT1H, and
 * parse reads that text back into the fields. The helpers textOf and partsOf give a duration's
 * written text and a dump of its fields, so each case checks both the stored parts and the text.
 */
#include "runtime/CICalendarDuration.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using iCal::CICalendarDuration;

// Collects generate's output into a string so it can be compared directly.
std::string textOf(const CICalendarDuration& d) {
    std::ostringstream os;
    d.generate(os);
    return os.str();
}

// "+|- w d h m s" of the fields.
std::string partsOf(const CICalendarDuration& d) {
    std::ostringstream os;
    os << (d.forward ? '+' : '-') << ' ' << d.weeks << ' ' << d.days << ' ' << d.hours << ' '
       << d.minutes << ' ' << d.seconds;
    return os.str();
}

TEST(CICalendarDurationTest, DefaultIsAForwardZero) {
    const CICalendarDuration d;
    EXPECT_EQ("+ 0 0 0 0 0", partsOf(d));
    EXPECT_EQ(0, d.getTotalSeconds());
    // A zero duration is written as a bare P, with no time part.
    EXPECT_EQ("P", textOf(d));
}

TEST(CICalendarDurationTest, SetTotalSecondsAndGenerate) {
    // Weeks are used only when the total is a whole number of weeks: 14 days becomes P2W, but 8
    // days stays P8D. A zero minute is written between nonzero hours and seconds (7205 = 2*3600 +
    // 5 gives PT2H0M5S), but zero hours and minutes after days are left out (86405 gives P1DT5S).
    // A negative total clears forward and writes a leading minus.
    const struct {
        int64_t total;
        const char* parts;
        const char* text;
    } cases[] = {
        {0, "+ 0 0 0 0 0", "P"},
        {-604800, "- 1 0 0 0 0", "-P1W"},
        {8 * 86400, "+ 0 8 0 0 0", "P8D"},
        {14 * 86400, "+ 2 0 0 0 0", "P2W"},
        {5400, "+ 0 0 1 30 0", "PT1H30M"},
        {7205, "+ 0 0 2 0 5", "PT2H0M5S"},
        {86405, "+ 0 1 0 0 5", "P1DT5S"},
        {86460, "+ 0 1 0 1 0", "P1DT1M"},
        {3600, "+ 0 0 1 0 0", "PT1H"},
        {59, "+ 0 0 0 0 59", "PT59S"},
        {-900, "- 0 0 0 15 0", "-PT15M"},
        {-(2 * 86400 + 3600), "- 0 2 1 0 0", "-P2DT1H"},
        {4102444800, "+ 0 47482 0 0 0", "P47482D"},
    };
    for (const auto& c : cases) {
        CICalendarDuration d;
        d.setTotalSeconds(c.total);
        EXPECT_EQ(c.parts, partsOf(d)) << c.total;
        EXPECT_EQ(c.text, textOf(d)) << c.total;
        // The split must lose nothing, so every total reads back exactly, including 4102444800
        // seconds, which is 47482 days.
        EXPECT_EQ(c.total, d.getTotalSeconds());
    }
}

// When weeks is nonzero, generate writes only the weeks, but getTotalSeconds counts the days too:
// 1W plus 1D totals 8*86400 = 691200, yet is written as P1W.
TEST(CICalendarDurationTest, MixedPartsAreTotalledAndWrittenWeeksOnly) {
    CICalendarDuration d;
    d.weeks = 1;
    d.days = 1;
    EXPECT_EQ(691200, d.getTotalSeconds());
    EXPECT_EQ("P1W", textOf(d));
    d.forward = false;
    EXPECT_EQ(-691200, d.getTotalSeconds());
    d.weeks = 4294967295u;
    d.days = 0;
    // The total needs 64 bits: 4294967295 weeks times 604800 seconds is far beyond 32 bits.
    EXPECT_EQ(-4294967295LL * 604800, d.getTotalSeconds());
}

// parse sets the direction first, even for empty or unreadable text. It then fills fields as it
// reads them, and fields it never reaches keep their old values: PT1H5S sets hours to 1 but leaves
// seconds at 5. Lowercase p1d changes only the direction, a missing number as in PD reads as 0,
// and a number above 4294967295 stops the parse at that field.
TEST(CICalendarDurationTest, Parse) {
    // Every case starts from backward, 9 weeks, 8 days, 7 hours, 6 minutes, 5 seconds.
    const struct {
        const char* text;
        const char* parts;
    } cases[] = {
        {"P1W2D", "+ 1 8 7 6 5"},
        {"PT1M2H", "+ 9 8 7 1 5"},
        {"-PT15M", "- 9 8 7 15 5"},
        {"p1d", "+ 9 8 7 6 5"},
        {"P1D", "+ 9 1 7 6 5"},
        {"+P2D", "+ 9 2 7 6 5"},
        {"P1DT2H3M4S", "+ 9 1 2 3 4"},
        {"PT1H30M", "+ 9 8 1 30 5"},
        {"PT1H", "+ 9 8 1 6 5"},
        {"PT20S", "+ 9 8 7 6 20"},
        {"PT1H5S", "+ 9 8 1 6 5"},
        {"P15DT5H0M20S", "+ 9 15 5 0 20"},
        {"P 5D", "+ 9 5 7 6 5"},
        {"PD", "+ 9 0 7 6 5"},
        {"P1DX", "+ 9 1 7 6 5"},
        {"P1DT", "+ 9 1 7 6 5"},
        {"PX", "+ 9 8 7 6 5"},
        {"", "+ 9 8 7 6 5"},
        {"P99999999999D", "+ 9 8 7 6 5"},
        {"PT4294967295S", "+ 9 8 7 6 4294967295"},
        {"PT4294967296S", "+ 9 8 7 6 5"},
        {"P1DT4294967296H2M", "+ 9 1 7 6 5"},
        {"PT1H4294967296M", "+ 9 8 1 6 5"},
    };
    for (const auto& c : cases) {
        CICalendarDuration d;
        d.forward = false;
        d.weeks = 9;
        d.days = 8;
        d.hours = 7;
        d.minutes = 6;
        d.seconds = 5;
        // Because every field starts nonzero, the expected parts show exactly which fields parse
        // wrote.
        d.parse(c.text);
        EXPECT_EQ(c.parts, partsOf(d)) << c.text;
    }
}

// Text from generate must parse back to the same fields and total, so the writer and the reader
// agree on which parts appear. 2147483647 and its negation cover the largest 32-bit magnitudes.
TEST(CICalendarDurationTest, GeneratedTextReadsBackToTheSameTotal) {
    const int64_t totals[] = {0,      1,       59,      60,         3599,       3600,
                              3601,   86399,   86400,   86401,      90061,      604799,
                              604800, 604801,  1209600, 2592000,    31536000,   -1,
                              -86400, -604800, -90061,  2147483647, -2147483647};
    for (const int64_t total : totals) {
        CICalendarDuration d;
        d.setTotalSeconds(total);
        CICalendarDuration back;
        back.parse(textOf(d));
        EXPECT_EQ(total, back.getTotalSeconds()) << textOf(d);
        EXPECT_EQ(partsOf(d), partsOf(back)) << textOf(d);
    }
}

}  // namespace
