// The run that turns one recurrence rule into its instances, period by period.
#pragma once

#include <cstdint>
#include <vector>

#include "ical/CICalendarRecurrence.h"
#include "runtime/CICalendarDateTime.h"

namespace iCal {
namespace detail {

// Runs a valid rule from its start. Each period (the frequency times the interval,
// counted from the start) gives candidates: its base moved and filtered by the
// BYxxx parts, with the candidates that do not exist dropped, sorted, repeats
// removed, then BYSETPOS. A rule without COUNT jumps straight to the periods that
// can reach `from`; a rule with COUNT is always counted from its start.
class RecurrenceExpander {
  public:
    struct Result {
        // The rule ended (COUNT reached or past UNTIL) before `to`.
        bool complete = false;
        // MAX_INSTANCES were kept and more followed; `out` then holds every
        // instance before `coveredEnd`.
        bool cut = false;
        CICalendarDateTime coveredEnd;
    };

    // The rule and the start must outlive the expander.
    RecurrenceExpander(const CICalendarRecurrence& rule, const CICalendarDateTime& start);

    // Replaces `out` with the instances in [from, to), the start first when it lies
    // there. REQUIRES: the rule is valid.
    Result run(const CICalendarDateTime& from, const CICalendarDateTime& to,
               std::vector<CICalendarDateTime>& out);

  private:
    using Candidates = std::vector<CICalendarDateTime>;

    bool isSubDaily() const;
    int64_t periodSeconds() const;
    int64_t firstPeriod(const CICalendarDateTime& from) const;
    CICalendarDateTime periodBase(int64_t period) const;
    bool advance(int64_t& period, CICalendarDateTime& base) const;
    // Sub-daily: moves to the first period past the day, hour or minute of `base`
    // that the BYxxx limits refuse.
    void skipFailingUnit(int64_t& period, CICalendarDateTime& base) const;
    CICalendarDateTime lowerBound(const CICalendarDateTime& base) const;
    bool datePasses(const CICalendarDateTime& base) const;
    void build(const CICalendarDateTime& base, Candidates& candidates) const;

    const CICalendarRecurrence& rule_;
    const CICalendarDateTime& start_;
    const int32_t interval_;
};

}  // namespace detail
}  // namespace iCal
