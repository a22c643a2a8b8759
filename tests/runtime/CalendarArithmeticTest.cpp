// The calendar arithmetic (synchronisation windows, month steps, day counts and
// weeks) against dates computed by an independent calendar
// (data/make_calendar_arithmetic.py).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/CICalendarDateTime.h"
#include "runtime/CalendarTables.h"

namespace {

using iCal::CICalendarDateTime;

// The macro must expand to a string literal, which is joined to the file name at compile time.
const char* const FIXTURE = QMSY_RUNTIME_TEST_DATA "/calendar_arithmetic.txt";

// The fixture's lines of one type, each without its type.
std::vector<std::string> fixtureLines(const std::string& type) {
    std::ifstream in(FIXTURE);
    // A missing file fails here and then yields no lines, so each test's final count check also
    // fails rather than passing with nothing checked.
    EXPECT_TRUE(in) << FIXTURE;
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        // Matches the type followed by a space so a type can't match the start of a longer word.
        // For type W, the line "W 20240101 ..." becomes "20240101 ...".
        if (line.compare(0, type.size() + 1, type + " ") == 0) {
            lines.push_back(line.substr(type.size() + 1));
        }
    }
    return lines;
}

// A date "yyyymmdd" as its year, month and day.
void readDate(const std::string& text, int32_t& year, int32_t& month, int32_t& day) {
    // Expects eight leading digits; text that is shorter or not numeric makes substr or stoi
    // throw.
    year = std::stoi(text.substr(0, 4));
    month = std::stoi(text.substr(4, 2));
    day = std::stoi(text.substr(6, 2));
}

// The current time moved by whole days or months with a field change and a
// carry, then made a date only.
CICalendarDateTime windowEdge(const CICalendarDateTime& now, const std::string& kind, int32_t n) {
    CICalendarDateTime edge = now;
    if (kind == "D") {
        // Changing a single field can push it out of range, such as day 35 or month 14.
        edge.day += n;
    } else {
        edge.month += n;
    }
    // normalize carries the excess into month and year before the time is cleared.
    edge.normalize();
    // Clearing the time after the carry makes each edge midnight of its date, which the whole-day
    // arithmetic below relies on.
    edge.hours = 0;
    edge.minutes = 0;
    edge.seconds = 0;
    edge.dateOnly = true;
    return edge;
}

TEST(CalendarArithmeticTest, WindowsAgreeWithAnIndependentCalendar) {
    const std::vector<std::string> lines = fixtureLines("W");
    for (const std::string& line : lines) {
        std::istringstream fields(line);
        std::string start, beginKind, endKind, beginText, endText;
        int32_t beginN = 0, endN = 0;
        int64_t days = 0, beginEpochDays = 0;
        int32_t beginWeekday = 0;
        fields >> start >> beginKind >> beginN >> endKind >> endN >> beginText >> endText >> days >>
            beginEpochDays >> beginWeekday;
        ASSERT_TRUE(fields) << line;

        CICalendarDateTime now = CICalendarDateTime::nowUtc();
        now.parse(start);
        // The window begins beginN units before the start and ends endN units after it.
        const CICalendarDateTime begin = windowEdge(now, beginKind, -beginN);
        const CICalendarDateTime end = windowEdge(now, endKind, endN);
        EXPECT_EQ(beginText, begin.toText()) << line;
        EXPECT_EQ(endText, end.toText()) << line;
        // Both edges are midnight, so the difference in POSIX seconds is an exact number of days.
        EXPECT_EQ(days, (end.getPosixSeconds() - begin.getPosixSeconds()) / 86400) << line;
        // The begin date's day count from the epoch, times 86400, must equal its POSIX seconds.
        EXPECT_EQ(beginEpochDays * 86400, begin.getPosixSeconds()) << line;
        EXPECT_EQ(beginWeekday, begin.getDayOfWeek()) << line;
        // compare returns -1 when the first value is earlier: a positive day count means begin
        // comes before end.
        EXPECT_EQ(days < 0 ? 1 : (days > 0 ? -1 : 0), begin.compare(end)) << line;
    }
    // Guards against an empty or cut-short fixture passing with nothing checked.
    EXPECT_GT(lines.size(), 2000u);
}

TEST(CalendarArithmeticTest, MonthStepsAgreeWithAnIndependentCalendar) {
    const std::vector<std::string> lines = fixtureLines("O");
    for (const std::string& line : lines) {
        std::istringstream fields(line);
        std::string start, expected;
        int32_t n = 0;
        fields >> start >> n >> expected;
        ASSERT_TRUE(fields) << line;
        CICalendarDateTime t;
        t.parse(start);
        // Moves by n months and checks the whole result text, including how a day past the new
        // month's end is treated.
        t.offsetBy(CICalendarDateTime::OFFSET_MONTHS, n);
        EXPECT_EQ(expected, t.toText()) << line;
    }
    EXPECT_GT(lines.size(), 900u);
}

TEST(CalendarArithmeticTest, DayCountsAndWeekdaysAgreeWithAnIndependentCalendar) {
    const std::vector<std::string> lines = fixtureLines("D");
    for (const std::string& line : lines) {
        std::istringstream fields(line);
        std::string date;
        int64_t days = 0;
        int32_t weekday = 0;
        fields >> date >> days >> weekday;
        ASSERT_TRUE(fields) << line;
        int32_t year = 0, month = 0, day = 0;
        readDate(date, year, month, day);
        // The day count is checked first, then the weekday is worked out from that count rather
        // than from the date.
        EXPECT_EQ(days, iCal::daysSince1970(year, month, day)) << line;
        EXPECT_EQ(weekday, iCal::getWeekday(days)) << line;
    }
    EXPECT_GT(lines.size(), 900u);
}

TEST(CalendarArithmeticTest, WeeksAgreeWithAnIndependentCalendar) {
    const std::vector<std::string> lines = fixtureLines("K");
    for (const std::string& line : lines) {
        std::istringstream fields(line);
        std::string date;
        int32_t weekStart = 0, weekYear = 0, week = 0, weeks = 0;
        fields >> date >> weekStart >> weekYear >> week >> weeks;
        ASSERT_TRUE(fields) << line;
        int32_t year = 0, month = 0, day = 0;
        readDate(date, year, month, day);
        // A zero-based day of the year: January 1 gives index 0.
        const int32_t index = static_cast<int32_t>(iCal::daysSince1970(year, month, day) -
                                                   iCal::daysSince1970(year, 1, 1));
        const iCal::WeekOfYear actual = iCal::getWeekOfYear(year, index, weekStart);
        EXPECT_EQ(weekYear, actual.year) << line;
        EXPECT_EQ(week, actual.week) << line;
        // Weeks in the year are asked for the week year, which can differ from the calendar year
        // near January 1 or December 31.
        EXPECT_EQ(weeks, iCal::getWeeksInYear(weekYear, weekStart)) << line;
    }
    EXPECT_GT(lines.size(), 1900u);
}

}  // namespace
