// The month grid of a calendar view.
#include "ical/MonthGrid.h"

#include <gtest/gtest.h>

namespace {

using iCal::CICalendarDateTime;

// A shown day keeps 128 + day in the low byte; for example 2015-02-01 gives 2015 << 16 | 2 << 8 |
// 129.
int32_t shown(int32_t year, int32_t month, int32_t day) {
    return year << 16 | month << 8 | (128 + day);
}

// A day of a neighbouring month keeps 128 − day, so its low byte is below 128 while a shown day's
// is above it.
int32_t filler(int32_t year, int32_t month, int32_t day) {
    return year << 16 | month << 8 | (128 - day);
}

CICalendarDateTime date(int32_t year, int32_t month, int32_t day) {
    CICalendarDateTime value(year, month, day, 0, 0, 0);
    value.dateOnly = true;
    return value;
}

TEST(MonthGridTest, FebruaryFifteenFromSundayFillsFourRows) {
    // The stale one-row, three-cell grid shows that the build replaces both the rows and their
    // width.
    iCal::MonthGrid grid(1, iCal::MonthGridRow(3, 9));  // emptied first
    int32_t row = 0, column = 0;
    // February 2015 starts on a Sunday and has 28 days, so with Sunday as the first day (0) it
    // fills exactly four rows with no filler.
    iCal::buildMonthGrid(2, 2015, 0, grid, row, column, date(2015, 3, 2));
    ASSERT_EQ(4u, grid.size());
    for (int32_t r = 0; r < 4; ++r) {
        ASSERT_EQ(7u, grid[r].size());
        for (int32_t c = 0; c < 7; ++c) {
            EXPECT_EQ(shown(2015, 2, r * 7 + c + 1), grid[r][c]) << r << "," << c;
        }
    }
    // The date passed lies outside the grid, so row and column come back as −1.
    EXPECT_EQ(-1, row);
    EXPECT_EQ(-1, column);
}

TEST(MonthGridTest, MarchFifteenFromMondayShowsTheNeighbours) {
    iCal::MonthGrid grid;
    int32_t row = 0, column = 0;
    // From Monday (1), Sunday 1 March sits in the last column after the six February fillers 23 to
    // 28, and 24 February gets row 0, column 1: a filler date still has its cell found.
    iCal::buildMonthGrid(3, 2015, 1, grid, row, column, date(2015, 2, 24));
    ASSERT_EQ(6u, grid.size());
    for (int32_t c = 0; c < 6; ++c) {
        EXPECT_EQ(filler(2015, 2, 23 + c), grid[0][c]);
    }
    EXPECT_EQ(shown(2015, 3, 1), grid[0][6]);
    EXPECT_EQ(shown(2015, 3, 2), grid[1][0]);
    EXPECT_EQ(shown(2015, 3, 30), grid[5][0]);
    EXPECT_EQ(shown(2015, 3, 31), grid[5][1]);
    for (int32_t c = 2; c < 7; ++c) {
        EXPECT_EQ(filler(2015, 4, c - 1), grid[5][c]);
    }
    EXPECT_EQ(0, row);
    EXPECT_EQ(1, column);
}

TEST(MonthGridTest, TodayInTheMonthOrInTheNextMonthsFiller) {
    iCal::MonthGrid grid;
    int32_t row = 0, column = 0;
    iCal::buildMonthGrid(12, 2024, 0, grid, row, column, date(2024, 12, 25));
    EXPECT_EQ(shown(2024, 12, 25), grid[row][column]);
    iCal::buildMonthGrid(12, 2024, 0, grid, row, column, date(2025, 1, 2));
    EXPECT_EQ(filler(2025, 1, 2), grid[row][column]);
    EXPECT_EQ(static_cast<int32_t>(grid.size()) - 1, row);

    const CICalendarDateTime today = CICalendarDateTime::today();
    // When no date is given, the cell that is found is today's.
    iCal::buildMonthGrid(today.month, today.year, 3, grid, row, column);
    ASSERT_GE(row, 0);
    EXPECT_EQ(shown(today.year, today.month, today.day), grid[row][column]);
}

TEST(MonthGridTest, FebruaryLengthFollowsTheCalendarRule) {
    struct Case {
        int32_t year;
        int32_t days;
    };
    const Case cases[] = {{1700, 29}, {1900, 28}, {2000, 29}, {2015, 28}, {2024, 29}};
    for (const Case& c : cases) {
        iCal::MonthGrid grid;
        int32_t row = 0, column = 0;
        iCal::buildMonthGrid(2, c.year, 0, grid, row, column, date(1, 1, 1));
        int32_t days = 0;
        for (const iCal::MonthGridRow& cells : grid) {
            for (const int32_t cell : cells) {
                // A low byte above 128 marks a shown day, so the count is the month's length; the
                // table expects 29 days for 1700, 28 for 1900 and 29 for 2000.
                days += (cell & 0xff) > 128 ? 1 : 0;
            }
        }
        EXPECT_EQ(c.days, days) << c.year;
    }
}

}  // namespace
