/*
 * Lays out a month as week rows for a calendar view in three passes. The month's days go first,
 * starting at the column of day 1. Next, the last row is padded with the next month's first days.
 * Finally, the first row's leading columns are filled backwards with the previous month's last
 * days. Each cell packs year, month and a day code around 128, telling shown days from fillers,
 * and all three passes check for today's date.
 */
#include "ical/MonthGrid.h"

#include "ical/CICalendarClock.h"

#include "runtime/CalendarTables.h"

namespace iCal {

namespace {

// Day codes 128 + day for shown days and 128 - day for fillers stay within one byte, from 97 to
// 159.
constexpr int32_t DAY_CODE_BASE = 128;

// For example year 2024, month 3 and day 5 give 2024 << 16 | 3 << 8 | 133.
int32_t cell(int32_t year, int32_t month, int32_t dayCode) {
    return static_cast<int32_t>(static_cast<uint32_t>(year) << 16 |
                                static_cast<uint32_t>(month) << 8 | static_cast<uint32_t>(dayCode));
}

bool isDay(const CICalendarDateTime& today, int32_t year, int32_t month, int32_t day) {
    return today.year == year && today.month == month && today.day == day;
}

}  // namespace

void buildMonthGrid(int32_t month, int32_t year, int32_t firstWeekday, MonthGrid& grid,
                    int32_t& todayRow, int32_t& todayColumn) {
    buildMonthGrid(month, year, firstWeekday, grid, todayRow, todayColumn,
                   CICalendarClock::today());
}

void buildMonthGrid(int32_t month, int32_t year, int32_t firstWeekday, MonthGrid& grid,
                    int32_t& todayRow, int32_t& todayColumn, const CICalendarDateTime& today) {
    // Reset first, so a grid that does not show today reports -1 and -1.
    todayRow = -1;
    todayColumn = -1;
    grid.clear();

    const CICalendarDateTime first(year, month, 1, 0, 0, 0);
    // Wrapped into 0 to 6; e.g. a weekday of 0 with firstWeekday 1 gives -1, which becomes 6.
    int32_t offset = first.getDayOfWeek() - firstWeekday;
    if (offset < 0) {
        offset += DAYS_PER_WEEK;
    }
    const int32_t days = getDaysInMonth(month, year);

    int32_t column = offset;
    int32_t row = -1;
    for (int32_t day = 1; day <= days; ++day) {
        // A row starts at day 1 whatever its column, and at every later column 0.
        if (column == 0 || day == 1) {
            grid.emplace_back(DAYS_PER_WEEK, 0);
            ++row;
        }
        grid[row][column] = cell(year, month, DAY_CODE_BASE + day);
        if (isDay(today, year, month, day)) {
            todayRow = row;
            todayColumn = column;
        }
        column = (column + 1) % DAYS_PER_WEEK;
    }

    const int32_t nextMonth = month == 12 ? 1 : month + 1;
    const int32_t nextYear = month == 12 ? year + 1 : year;
    // When the month ends on the last column, column is already 0 and no next-month days are
    // added.
    for (int32_t day = 1; column != 0; ++day, column = (column + 1) % DAYS_PER_WEEK) {
        grid[row][column] = cell(nextYear, nextMonth, DAY_CODE_BASE - day);
        if (isDay(today, nextYear, nextMonth, day)) {
            todayRow = row;
            todayColumn = column;
        }
    }

    const int32_t previousMonth = month == 1 ? 12 : month - 1;
    const int32_t previousYear = month == 1 ? year - 1 : year;
    // Counting down from the previous month's last day fills columns offset - 1 to 0 of row 0;
    // e.g. offset 2 for March 2024 puts February 29 and 28 in columns 1 and 0.
    int32_t day = getDaysInMonth(previousMonth, previousYear);
    for (int32_t c = offset - 1; c >= 0; --c, --day) {
        grid[0][c] = cell(previousYear, previousMonth, DAY_CODE_BASE - day);
        if (isDay(today, previousYear, previousMonth, day)) {
            todayRow = 0;
            todayColumn = c;
        }
    }
}

}  // namespace iCal
