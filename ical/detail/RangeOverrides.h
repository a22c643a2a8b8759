// The overrides of a series that stand for a range of its dates (RANGE=THISANDPRIOR or
// THISANDFUTURE), and the one that owns a date.
#pragma once

#include <cstdint>
#include <vector>

#include "ical/ExpansionBudget.h"
#include "runtime/CICalendarDateTime.h"

namespace iCal {

class CICalendarComponentRecur;

namespace detail {

// Overrides of one kind of range sorted once by start, so that the owner of each date of
// the series is found by bisection rather than by a scan of every override. Sorting and
// every look-up are charged to the budget as steps. The overrides and their starts are
// not owned and must outlive the lists.
class RangeOverrides {
  public:
    explicit RangeOverrides(ExpansionBudget& budget) : budget_(budget) {}

    void add(CICalendarComponentRecur* override, const CICalendarDateTime& start);
    // Sorts by start (ties in the order added); false when the budget does not cover it.
    bool sort();
    // Of the overrides in start order, the last whose start is after `date`, put in
    // `owner` (left as it is when there is none): what a scan from the latest start
    // finds first. False, `owner` unchanged, when the budget does not cover the look-up.
    bool lastStartingAfter(const CICalendarDateTime& date, CICalendarComponentRecur*& owner);
    // The same for the last whose start is before `date`.
    bool lastStartingBefore(const CICalendarDateTime& date, CICalendarComponentRecur*& owner);

  private:
    struct Entry {
        int64_t key;
        const CICalendarDateTime* start;
        CICalendarComponentRecur* override;
    };
    // The steps of a bisection of the list.
    std::size_t bisectionSteps() const;

    std::vector<Entry> entries_;
    ExpansionBudget& budget_;
};

}  // namespace detail
}  // namespace iCal
