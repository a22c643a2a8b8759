// The synchronisation window arithmetic against dates computed by an
// independent calendar (data/make_calendar_arithmetic.py).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "runtime/CICalendarDateTime.h"

namespace {

using iCal::CICalendarDateTime;

const char* const FIXTURE = QMSY_RUNTIME_TEST_DATA "/calendar_arithmetic.txt";

// The current time moved by whole days or months with a field change and a
// carry, then made a date only.
CICalendarDateTime windowEdge(const CICalendarDateTime& now, const std::string& kind, int32_t n) {
    CICalendarDateTime edge = now;
    if (kind == "D") {
        edge.day += n;
    } else {
        edge.month += n;
    }
    edge.normalize();
    edge.hours = 0;
    edge.minutes = 0;
    edge.seconds = 0;
    edge.dateOnly = true;
    return edge;
}

TEST(CalendarArithmeticTest, WindowsAgreeWithAnIndependentCalendar) {
    std::ifstream in(FIXTURE);
    ASSERT_TRUE(in) << FIXTURE;
    int32_t windows = 0;
    int32_t monthSteps = 0;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string type;
        fields >> type;
        if (type == "W") {
            std::string start, beginKind, endKind, beginText, endText;
            int32_t beginN = 0, endN = 0;
            int64_t days = 0, beginEpochDays = 0;
            int32_t beginWeekday = 0;
            fields >> start >> beginKind >> beginN >> endKind >> endN >> beginText >> endText >>
                days >> beginEpochDays >> beginWeekday;
            ASSERT_TRUE(fields) << line;

            CICalendarDateTime now = CICalendarDateTime::nowUtc();
            now.parse(start);
            const CICalendarDateTime begin = windowEdge(now, beginKind, -beginN);
            const CICalendarDateTime end = windowEdge(now, endKind, endN);
            EXPECT_EQ(beginText, begin.toText()) << line;
            EXPECT_EQ(endText, end.toText()) << line;
            EXPECT_EQ(days, (end.getPosixSeconds() - begin.getPosixSeconds()) / 86400) << line;
            EXPECT_EQ(beginEpochDays * 86400, begin.getPosixSeconds()) << line;
            EXPECT_EQ(beginWeekday, begin.getDayOfWeek()) << line;
            EXPECT_EQ(days < 0 ? 1 : (days > 0 ? -1 : 0), begin.compare(end)) << line;
            ++windows;
        } else if (type == "O") {
            std::string start, expected;
            int32_t n = 0;
            fields >> start >> n >> expected;
            ASSERT_TRUE(fields) << line;
            CICalendarDateTime t;
            t.parse(start);
            t.offsetBy(CICalendarDateTime::OFFSET_MONTHS, n);
            EXPECT_EQ(expected, t.toText()) << line;
            ++monthSteps;
        }
    }
    EXPECT_GT(windows, 2000);
    EXPECT_GT(monthSteps, 900);
}

}  // namespace
