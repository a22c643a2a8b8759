// One recurrence rule (the value of an RRULE or EXRULE) with its RRULE text and its expansion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "runtime/CICalendarDateTime.h"
#include "runtime/CICalendarPeriod.h"

namespace iCal {

class ExpansionBudget;

// A frequency, an interval, an optional end (UNTIL or COUNT, or both after a
// time-zone rewrite), the BYxxx lists and the week start, read from and written to
// the RRULE text. The rule also keeps the instances of its latest expansion, so that
// asking again with the same start reruns it only for ranges it has not covered.
// Weekdays run from 0 (Sunday) to 6 (Saturday); the frequencies are also the unit
// codes of CICalendarDateTime::offsetBy.
class CICalendarRecurrence {
  public:
    static constexpr int32_t SECONDLY = 0;
    static constexpr int32_t MINUTELY = 1;
    static constexpr int32_t HOURLY = 2;
    static constexpr int32_t DAILY = 3;
    static constexpr int32_t WEEKLY = 4;
    static constexpr int32_t MONTHLY = 5;
    static constexpr int32_t YEARLY = 6;

    static constexpr int32_t SUNDAY = 0;
    static constexpr int32_t MONDAY = 1;
    static constexpr int32_t SATURDAY = 6;

    // The most instances one expansion keeps. A rule that has more between the
    // start (or the asked range's start, for a rule without COUNT) and the range's
    // end is cut after this many; expand then answers false and logs a warning once.
    static constexpr std::size_t MAX_INSTANCES = 100000;

    // One BYDAY entry: ordinal (0: every such weekday; negative: counted from the
    // end) and weekday.
    using WeekdayNum = std::pair<int32_t, int32_t>;

    // YEARLY, interval 1, no end, no lists, week start Monday, empty cache.
    CICalendarRecurrence();
    // Copies every field, the instance cache included.
    CICalendarRecurrence(const CICalendarRecurrence&) = default;
    CICalendarRecurrence& operator=(const CICalendarRecurrence&) = default;
    virtual ~CICalendarRecurrence();

    // Back to the state of a new rule, except that `until` keeps its value.
    void reset();

    // Reads an RRULE value: "FREQ=" and a frequency name first, then parts
    // separated by ';', keywords and names in any case. A part that cannot be read
    // ends the reading and keeps what was read before it. A text that does not
    // begin with a frequency leaves the rule invalid: it then yields its start alone
    // and writes the text back as it was given. Never fails.
    void parse(const std::string& text);
    // The RRULE value: FREQ, then COUNT (or else UNTIL), INTERVAL when above 1, the
    // non-empty lists from BYSECOND to BYSETPOS, and WKST when not Monday.
    void generate(std::ostream& os) const;
    std::string getText() const;

    // Whether the text read was a rule; a new rule is valid.
    bool isValid() const { return valid_; }

    // Same frequency, count, UNTIL flag and value, interval, week start, and the same
    // values in each list whatever their order (repeats counted). An invalid rule
    // equals only an invalid rule of the same text.
    bool equals(const CICalendarRecurrence& other) const;
    // True when all nine BYxxx lists are empty.
    bool hasNoByParts() const;
    // True for a valid rule without BYSECOND, BYMINUTE, BYHOUR, BYYEARDAY and
    // BYWEEKNO, whose BYMONTHDAY values lie in 1 to 31 or -7 to -1, whose BYDAY
    // entries share one ordinal from -2 to 4, and whose BYSETPOS is empty or 1 or -1.
    bool isBasicPattern() const;
    // An upper bound of the instances the rule gives in any one year, from its
    // frequency, interval and BYxxx parts; 0 for an invalid rule (its start alone).
    int64_t maxInstancesPerYear() const;

    // Appends to `items` the instances from `start` that lie in `range` (half-open:
    // its start included, its end not), in the rule's order. The start is always the
    // first instance and counts for COUNT. Candidates that do not exist (the 31st of
    // a shorter month, a fifth weekday the month lacks, 29 February of a common year)
    // are skipped. BYWEEKNO counts ISO 8601 weeks beginning on the week start; values
    // and ordinals out of their ranges select nothing. Spends from the operation's
    // ExpansionBudget (a fresh one when none is open). Returns false when MAX_INSTANCES
    // or the budget cut the answer short: `items` then has every instance in the range
    // before the moment of the cut, noted in the budget (ExpansionBudget::cutAt).
    bool expand(const CICalendarDateTime& start, const CICalendarPeriod& range,
                std::vector<CICalendarDateTime>& items);
    // Rewrites the end of the rule, expanded from `start`, so that it yields only the
    // instances before `moment`: a rule with UNTIL or without COUNT gets UNTIL at its
    // last such instance (unchanged when there is none; just before `moment` when
    // MAX_INSTANCES or the budget cut the expansion), a COUNT rule the number of them (0
    // leaves the start alone). UNTIL takes the form its rule requires: a date for a
    // date-only start, UTC for a start in UTC or in a named zone, else floating. A COUNT
    // rule whose expansion up to `moment` was cut is left as it is, and the answer is
    // false: no COUNT smaller than the instances before `moment` is ever written. An
    // invalid rule is unchanged. Empties the cache.
    bool truncateBefore(const CICalendarDateTime& start, const CICalendarDateTime& moment);
    // Empties the instance cache; the rule itself is unchanged.
    void clearCache();

    // The cache: whether it holds an expansion, from which start, whether that run
    // reached the rule's end, and the instances it holds. For tests only.
    bool isCacheValid() const { return cacheValid_; }
    bool isCacheComplete() const { return cacheComplete_; }
    const CICalendarDateTime& getCacheStart() const { return cacheStart_; }
    const std::vector<CICalendarDateTime>& getCachedInstances() const { return cachedInstances_; }

    int32_t frequency;
    bool hasUntil;
    CICalendarDateTime until;
    bool hasCount;
    int32_t count;
    int32_t interval;
    std::vector<int32_t> bySecond;
    std::vector<int32_t> byMinute;
    std::vector<int32_t> byHour;
    std::vector<WeekdayNum> byDay;
    std::vector<int32_t> byMonthDay;
    std::vector<int32_t> byYearDay;
    std::vector<int32_t> byWeekNo;
    std::vector<int32_t> byMonth;
    std::vector<int32_t> bySetPos;
    int32_t weekStart;

  private:
    // Expands into the cache the instances in [from, to); false when cut short.
    bool fillCache(const CICalendarDateTime& start, const CICalendarDateTime& from,
                   const CICalendarDateTime& to, ExpansionBudget& budget);

    bool valid_;
    std::string originalText_;
    bool cacheValid_;
    CICalendarDateTime cacheStart_;
    // Instances before cacheFrom_ are not kept (only a rule without COUNT starts
    // later than its start); instances from cacheEnd_ on are not kept either.
    CICalendarDateTime cacheFrom_;
    CICalendarDateTime cacheEnd_;
    bool cacheComplete_;
    bool cacheCut_;
    // The cut came from MAX_INSTANCES rather than from the operation's budget.
    bool cacheLimitCut_;
    bool limitLogged_;
    std::vector<CICalendarDateTime> cachedInstances_;
};

}  // namespace iCal
