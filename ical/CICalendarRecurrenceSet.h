// Everything that makes a component repeat: rules and dates that include instances, and those that
// exclude them.
#pragma once

#include <string>
#include <vector>

#include "ical/CICalendarRecurrence.h"
#include "runtime/CICalendarDateTime.h"
#include "runtime/CICalendarPeriod.h"

namespace iCal {

class ExpansionBudget;

// The RRULE rules and RDATE dates of a component with its EXRULE rules and EXDATE
// dates, plus period lists that only assignment fills. Expands from a start into
// the sorted, repeat-free instance starts of a range. Date-times are compared with
// CICalendarDateTime::compare, so a date-only side matches every time of its day.
class CICalendarRecurrenceSet {
  public:
    CICalendarRecurrenceSet();
    // Copies by assign.
    CICalendarRecurrenceSet(const CICalendarRecurrenceSet& other);
    CICalendarRecurrenceSet& operator=(const CICalendarRecurrenceSet& other);
    virtual ~CICalendarRecurrenceSet();

    // True when any of the six lists holds something.
    bool hasRecurrence() const;
    // Each list replaced by a copy of the other set's (rules with their caches).
    void assign(const CICalendarRecurrenceSet& other);
    // Empties the instance cache of every rule and exclusion rule.
    void clearCaches();

    // Appends to `items` (not emptied first), ascending and without repeats, the
    // instance starts in the half-open `range`: the start itself, the instances of
    // the rules, the dates, and the starts of the periods that overlap the range
    // (even when before it), less every one equal to an instance of the exclusion
    // rules, an exclusion date or the start of an overlapping exclusion period.
    // The rules, and the dates and periods taken, spend from one ExpansionBudget (the
    // operation's when one is open). Returns false when a rule's instance limit or the
    // budget cut the answer short: it then holds every instance before the moment of the
    // cut (noted in the budget) and none from it on.
    bool expand(const CICalendarDateTime& start, const CICalendarPeriod& range,
                std::vector<CICalendarDateTime>& items);
    // Makes the set, expanded from `start`, end before `moment`: every rule
    // truncated, the dates from `moment` on and the periods starting after it
    // removed. The exclusions stay as they are. False, with the set unchanged, when a
    // rule cannot be truncated within the budget (CICalendarRecurrence::truncateBefore).
    bool truncateBefore(const CICalendarDateTime& start, const CICalendarDateTime& moment);

    // Equal rule lists in any order, then equal date lists, period lists (by start and
    // end), exclusion dates and exclusion periods, each compared sorted.
    bool equals(const CICalendarRecurrenceSet& other) const;
    // "No Recurrence"; the rule's RRULE text for a set of one rule and nothing else;
    // otherwise "Multiple recurrence rules, dates or exclusions".
    std::string getText() const;
    // Whether the set can be edited as one rule without BYxxx parts, or as one rule of
    // a basic shape: false with more than one rule, an exclusion rule, a date, a
    // period or an invalid rule (exclusion dates and periods do not count); true with
    // no rule.
    bool isSimple() const;
    bool isBasicPattern() const;

    std::vector<CICalendarRecurrence> rules;
    std::vector<CICalendarRecurrence> exclusionRules;
    std::vector<CICalendarDateTime> dates;
    std::vector<CICalendarDateTime> exclusionDates;
    std::vector<CICalendarPeriod> periods;
    std::vector<CICalendarPeriod> exclusionPeriods;

  private:
    // expand into the empty `items`, spending from `budget`; false when cut.
    bool expandWithin(const CICalendarDateTime& start, const CICalendarPeriod& range,
                      ExpansionBudget& budget, std::vector<CICalendarDateTime>& items);
};

}  // namespace iCal
