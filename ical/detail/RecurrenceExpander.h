// The run that turns one recurrence rule into its instances, period by period.
#pragma once

#include <cstdint>
#include <vector>

#include "ical/CICalendarRecurrence.h"
#include "ical/ExpansionBudget.h"
#include "runtime/CICalendarDateTime.h"

namespace iCal {
namespace detail {

// Runs a valid rule from its start. Each period (the frequency times the interval,
// counted from the start) gives candidates: its base moved and filtered by the
// BYxxx parts, with the candidates that do not exist dropped, sorted, repeats
// removed, then BYSETPOS. A rule without COUNT jumps straight to the periods that
// can reach `from`; a rule with COUNT is always counted from its start.
//
// BYxxx values that cannot select anything are left out before the run: months
// outside 1 to 12, hours, minutes and seconds outside their day, month days beyond
// ±31, year days beyond ±366, week numbers 0 or beyond ±53 and BYDAY ordinals beyond
// ±53 (an ordinal that the month or year lacks selects nothing, as before). BYWEEKNO
// counts ISO 8601 weeks beginning on the rule's week start: week 1 is the first week
// with at least four days in the year, negative numbers count back from the last week
// of the year the week belongs to. Every period and candidate is charged to the
// budget as a step, every instance kept as a kept item.
class RecurrenceExpander {
  public:
    struct Result {
        // The rule ended (COUNT reached or past UNTIL) before `to`.
        bool complete = false;
        // MAX_INSTANCES were kept, or the budget was spent, and more followed;
        // `out` then holds every instance before `coveredEnd`.
        bool cut = false;
        // The cut came from the budget rather than from MAX_INSTANCES.
        bool budgetSpent = false;
        CICalendarDateTime coveredEnd;
    };

    // The rule, the start and the budget must outlive the expander.
    RecurrenceExpander(const CICalendarRecurrence& rule, const CICalendarDateTime& start,
                       ExpansionBudget& budget);

    // Replaces `out` with the instances in [from, to), the start first when it lies
    // there. REQUIRES: the rule is valid.
    Result run(const CICalendarDateTime& from, const CICalendarDateTime& to,
               std::vector<CICalendarDateTime>& out);

  private:
    using Candidates = std::vector<CICalendarDateTime>;
    using WeekdayNum = CICalendarRecurrence::WeekdayNum;

    // The BYxxx lists of the rule without repeats and without the values that
    // cannot select anything.
    struct Parts {
        std::vector<int32_t> bySecond;
        std::vector<int32_t> byMinute;
        std::vector<int32_t> byHour;
        std::vector<WeekdayNum> byDay;
        std::vector<int32_t> byMonthDay;
        std::vector<int32_t> byYearDay;
        std::vector<int32_t> byWeekNo;
        std::vector<int32_t> byMonth;
        std::vector<int32_t> bySetPos;
        // A list of the rule holds values, none of which can select anything.
        bool selectsNothing = false;
    };
    static Parts cleanParts(const CICalendarRecurrence& rule);

    // The answer of one run as it is built: its range, the instances kept, the count
    // towards COUNT and how the run ended.
    class Answer;

    bool isSubDaily() const;
    int64_t periodSeconds() const;
    int64_t firstPeriod(const CICalendarDateTime& from) const;
    CICalendarDateTime periodBase(int64_t period) const;
    // Moves to the next period: false when its step leaves every range.
    bool advance(int64_t& period, CICalendarDateTime& base) const;
    // Whether the BYxxx limits refuse the period of `base` before it is built: the date
    // of a daily or sub-daily rule, the hour of a sub-daily one, the minute of a
    // secondly one.
    bool refuses(const CICalendarDateTime& base) const;
    // Moves past a refused period: a daily rule to the next period, a sub-daily one to
    // the first period past the refused day, hour or minute. False when the step leaves
    // every range.
    bool skipRefused(int64_t& period, CICalendarDateTime& base) const;
    // The earliest moment the period of `base` can give.
    CICalendarDateTime lowerBound(const CICalendarDateTime& base) const;
    bool datePasses(const CICalendarDateTime& base) const;
    // The period's candidates; false, with `candidates` unusable, when the budget
    // does not cover them.
    bool build(const CICalendarDateTime& base, Candidates& candidates);
    bool buildYearly(Candidates& candidates);
    // Charges the growth of the candidates to `size` (ExpansionBudget::build); false
    // when it does not fit.
    bool grow(std::size_t size);
    // expandField, charged; false when the budget does not cover it.
    bool expandCharged(Candidates& candidates, const std::vector<int32_t>& values,
                       int32_t CICalendarDateTime::*field);
    // expandOrdinalDays with the rule's BYDAY, charged.
    bool expandDaysCharged(Candidates& candidates, bool inYear);
    // The time parts: those below the frequency limit, those from it on expand (the
    // growth charged at once).
    bool applyTimeParts(Candidates& candidates);

    const CICalendarRecurrence& rule_;
    const CICalendarDateTime& start_;
    ExpansionBudget& budget_;
    const int32_t interval_;
    const Parts parts_;
};

}  // namespace detail
}  // namespace iCal
