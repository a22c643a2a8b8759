// The weeks of a month as rows of seven day cells, for a calendar view.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/CICalendarDateTime.h"

namespace iCal {

// One cell: year << 16 | month << 8 | day code, where the day code is 128 + day
// for a day of the month shown and 128 - day for a day of the previous or the
// next month that fills the first or the last row.
using MonthGridRow = std::vector<int32_t>;
using MonthGrid = std::vector<MonthGridRow>;

// Fills `grid` (emptied first) with four to six rows of exactly seven cells, the
// first column being `firstWeekday` (0 Sunday to 6 Saturday), and sets the row and
// column of today's local date (CICalendarDateTime::today), or -1 and -1 when the
// grid does not show it. REQUIRES: month 1 to 12, firstWeekday 0 to 6.
void buildMonthGrid(int32_t month, int32_t year, int32_t firstWeekday, MonthGrid& grid,
                    int32_t& todayRow, int32_t& todayColumn);
// The same with `today` given (its year, month and day are used).
void buildMonthGrid(int32_t month, int32_t year, int32_t firstWeekday, MonthGrid& grid,
                    int32_t& todayRow, int32_t& todayColumn, const CICalendarDateTime& today);

}  // namespace iCal
