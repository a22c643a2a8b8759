/*
 * Merges a set's rules, dates and periods, less its exclusion rules, dates and periods, into the
 * instance starts that lie in a range. expand opens the operation's budget, gives expandWithin a
 * share of all that is left, then drops every instance at or after the share's cut moment and
 * passes the cut back. expandWithin takes a direct path for a lone rule whose output is already in
 * key order; otherwise it collects includes and exclusions, sorts by detail::timeKey, and removes
 * repeats and excluded moments. The rest truncates, compares lists without regard to order, and
 * describes the set.
 */
#include "ical/CICalendarRecurrenceSet.h"

#include <algorithm>
#include <cstdint>

#include "ical/ExpansionBudget.h"
#include "ical/detail/EqualDateTimes.h"
#include "ical/detail/InstanceOrder.h"

namespace iCal {

namespace {

// The getText answers for an empty set, and for any set other than exactly one rule alone.
const char* const NO_RECURRENCE_TEXT = "No Recurrence";
const char* const MULTIPLE_TEXT = "Multiple recurrence rules, dates or exclusions";

using detail::before;

// A date-time with its sort key; the value stays in the list it was keyed from, which
// must outlive it.
struct Keyed {
    int64_t key;
    const CICalendarDateTime* value;
};

// A strict less-than, so stable_sort keeps entries with equal keys in their input order.
bool byKey(const Keyed& a, const Keyed& b) {
    return a.key < b.key;
}

// The values sorted by key, ties kept in their order.
std::vector<Keyed> keyed(const std::vector<CICalendarDateTime>& values) {
    std::vector<Keyed> result;
    result.reserve(values.size());
    for (const CICalendarDateTime& value : values) {
        result.push_back(Keyed{detail::timeKey(value), &value});
    }
    std::stable_sort(result.begin(), result.end(), byKey);
    return result;
}

// Half-open like CICalendarRecurrence::expand: range.start is included, range.end is not.
bool inRange(const CICalendarDateTime& t, const CICalendarPeriod& range) {
    return !before(t, range.start) && before(t, range.end);
}

// The instance starts that rules, dates and periods give in a range. The dates and the
// starts of the periods are kept items of the budget, charged in ascending order: the
// first that does not fit cuts the answer at its moment.
bool collect(std::vector<CICalendarRecurrence>& rules, const std::vector<CICalendarDateTime>& dates,
             const std::vector<CICalendarPeriod>& periods, const CICalendarDateTime& start,
             const CICalendarPeriod& range, ExpansionBudget& budget,
             std::vector<CICalendarDateTime>& out) {
    // rule.expand stands before the && so every rule still expands after an earlier one was cut;
    // whole stays false once any was cut.
    bool whole = true;
    for (CICalendarRecurrence& rule : rules) {
        whole = rule.expand(start, range, out) && whole;
    }
    // Dates and period starts are merged and sorted before charging, so the first that does not
    // fit is the earliest; every item before the cut moment is then present.
    std::vector<Keyed> taken;
    for (const CICalendarDateTime& date : dates) {
        if (inRange(date, range)) {
            taken.push_back(Keyed{detail::timeKey(date), &date});
        }
    }
    for (const CICalendarPeriod& period : periods) {
        // A period is taken when it overlaps the range, even if it begins earlier: with the range
        // starting at 10:00, a 09:00–11:00 period adds its 09:00 start.
        if (before(range.start, period.end) && before(period.start, range.end)) {
            taken.push_back(Keyed{detail::timeKey(period.start), &period.start});
        }
    }
    std::stable_sort(taken.begin(), taken.end(), byKey);
    for (const Keyed& item : taken) {
        // Stops at the first item that does not fit; later items are left out, and the rules'
        // instances already in `out` stay.
        if (!budget.keep()) {
            budget.cutAt(*item.value);
            return false;
        }
        out.push_back(*item.value);
    }
    return whole;
}

// Each rule of `a` must claim a distinct, still unmatched rule of `b` by equals, so repeated rules
// are counted.
bool sameRules(const std::vector<CICalendarRecurrence>& a,
               const std::vector<CICalendarRecurrence>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    std::vector<bool> matched(b.size(), false);
    for (const CICalendarRecurrence& rule : a) {
        bool found = false;
        for (std::size_t i = 0; i < b.size() && !found; ++i) {
            if (!matched[i] && rule.equals(b[i])) {
                matched[i] = true;
                found = true;
            }
        }
        if (!found) {
            return false;
        }
    }
    return true;
}

std::vector<CICalendarDateTime> sortedDates(const std::vector<CICalendarDateTime>& dates) {
    std::vector<CICalendarDateTime> sorted;
    for (const Keyed& item : keyed(dates)) {
        sorted.push_back(*item.value);
    }
    return sorted;
}

// Equal as multisets: both lists are put in key order, then compared pairwise with compare.
bool sameDates(const std::vector<CICalendarDateTime>& a, const std::vector<CICalendarDateTime>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    const std::vector<CICalendarDateTime> x = sortedDates(a);
    const std::vector<CICalendarDateTime> y = sortedDates(b);
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (x[i].compare(y[i]) != 0) {
            return false;
        }
    }
    return true;
}

// Orders by start key, then end key; the stored index lets the periods be copied out in that
// order.
std::vector<CICalendarPeriod> sortedPeriods(const std::vector<CICalendarPeriod>& periods) {
    std::vector<std::pair<std::pair<int64_t, int64_t>, std::size_t>> keys;
    for (std::size_t i = 0; i < periods.size(); ++i) {
        keys.push_back({{detail::timeKey(periods[i].start), detail::timeKey(periods[i].end)}, i});
    }
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<CICalendarPeriod> sorted;
    for (const auto& key : keys) {
        sorted.push_back(periods[key.second]);
    }
    return sorted;
}

bool samePeriods(const std::vector<CICalendarPeriod>& a, const std::vector<CICalendarPeriod>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    const std::vector<CICalendarPeriod> x = sortedPeriods(a);
    const std::vector<CICalendarPeriod> y = sortedPeriods(b);
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (x[i].start.compare(y[i].start) != 0 || x[i].end.compare(y[i].end) != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

CICalendarRecurrenceSet::CICalendarRecurrenceSet() = default;

// Goes through assign, which copies the six lists; each rule is copied with its instance cache.
CICalendarRecurrenceSet::CICalendarRecurrenceSet(const CICalendarRecurrenceSet& other) {
    assign(other);
}

CICalendarRecurrenceSet& CICalendarRecurrenceSet::operator=(const CICalendarRecurrenceSet& other) {
    assign(other);
    return *this;
}

CICalendarRecurrenceSet::~CICalendarRecurrenceSet() = default;

// Any non-empty list counts, an exclusion alone included.
bool CICalendarRecurrenceSet::hasRecurrence() const {
    return !rules.empty() || !exclusionRules.empty() || !dates.empty() || !exclusionDates.empty() ||
           !periods.empty() || !exclusionPeriods.empty();
}

void CICalendarRecurrenceSet::assign(const CICalendarRecurrenceSet& other) {
    // Self-assignment would copy each list onto itself, so it returns at once.
    if (&other == this) {
        return;
    }
    rules = other.rules;
    exclusionRules = other.exclusionRules;
    dates = other.dates;
    exclusionDates = other.exclusionDates;
    periods = other.periods;
    exclusionPeriods = other.exclusionPeriods;
}

// Only rules keep caches; the dates and periods have none.
void CICalendarRecurrenceSet::clearCaches() {
    for (CICalendarRecurrence& rule : rules) {
        rule.clearCache();
    }
    for (CICalendarRecurrence& rule : exclusionRules) {
        rule.clearCache();
    }
}

bool CICalendarRecurrenceSet::expand(const CICalendarDateTime& start, const CICalendarPeriod& range,
                                     std::vector<CICalendarDateTime>& items) {
    // scope.budget() is the operation's budget; the share below draws from it, and takeCut passes
    // the share's cut back at the end.
    ExpansionBudget::Scope scope("CICalendarRecurrenceSet::expand()");
    // A share of all that is left, so that this expansion's own cut is known.
    ExpansionBudget::Share share(scope.budget(), scope.budget().keptLeft(),
                                 scope.budget().stepsLeft());
    // Into the caller's list directly when it is empty (the usual case).
    std::vector<CICalendarDateTime> found;
    // With a non-empty `items`, results go to `found` first, so the trimming below never removes
    // entries the caller already had.
    std::vector<CICalendarDateTime>& into = items.empty() ? items : found;
    const bool whole = expandWithin(start, range, share.budget(), into);
    if (share.budget().hasCutMoment()) {
        // The rules, dates and exclusions are whole only before the cut.
        const int64_t cut = detail::timeKey(share.budget().getCutMoment());
        // Relies on `into` being in key order, which expandWithin keeps. Example: a cut at 10:00
        // with instances 09:00, 10:00, 11:00 keeps only 09:00.
        into.erase(
            std::find_if(into.begin(), into.end(),
                         [cut](const CICalendarDateTime& t) { return detail::timeKey(t) >= cut; }),
            into.end());
    }
    if (&into != &items) {
        items.insert(items.end(), found.begin(), found.end());
    }
    scope.budget().takeCut(share.budget());
    // False when any part was cut, or when the share's budget ran out.
    return whole && !share.budget().isCut();
}

bool CICalendarRecurrenceSet::expandWithin(const CICalendarDateTime& start,
                                           const CICalendarPeriod& range, ExpansionBudget& budget,
                                           std::vector<CICalendarDateTime>& items) {
    std::vector<CICalendarDateTime> included;
    bool whole = true;
    // The start, unless the budget has no room for it (a rule that kept it charged it).
    const auto takeStart = [&start, &range, &budget, &whole](std::vector<CICalendarDateTime>& to) {
        // The start counts only inside the range; outside it, nothing is charged.
        if (inRange(start, range)) {
            if (budget.keep()) {
                to.push_back(start);
            } else {
                budget.cutAt(start);
                whole = false;
            }
        }
    };
    if (rules.size() == 1 && dates.empty() && periods.empty() && exclusionRules.empty() &&
        exclusionDates.empty() && exclusionPeriods.empty()) {
        // One rule alone (the common case): its instances, all of the start's kind, come
        // in the order of their fields and without repeats; when that is also the order
        // of the sort keys, they are the answer as they are.
        std::vector<CICalendarDateTime> found;
        whole = rules.front().expand(start, range, found);
        // A rule's expansion yields the start first when the start is in range, and an invalid
        // rule yields it alone; then the start must not be added again.
        const bool startFirst = !found.empty() && found.front().compare(start) == 0;
        // When the rule did not yield the start, it must come strictly before the first instance,
        // so adding it at the front keeps the order; e.g. start key 100 and first instance key
        // 200.
        bool ordered =
            found.empty() || startFirst || detail::timeKey(start) < detail::timeKey(found.front());
        for (std::size_t i = 1; i < found.size() && ordered; ++i) {
            ordered = detail::timeKey(found[i - 1]) < detail::timeKey(found[i]);
        }
        if (ordered) {
            if (!startFirst) {
                takeStart(items);
            }
            // There are no exclusions in this branch, and a lone rule gives no repeats, so no
            // further filtering is needed.
            items.insert(items.end(), found.begin(), found.end());
            return whole;
        }
        // The unordered case joins the general path below, which sorts by key and removes repeats.
        if (!startFirst) {
            takeStart(included);
        }
        included.insert(included.end(), found.begin(), found.end());
    } else {
        // The start is always offered; a rule that also yields it gives a repeat, which the loop
        // below removes.
        takeStart(included);
        whole = collect(rules, dates, periods, start, range, budget, included) && whole;
    }
    std::vector<CICalendarDateTime> excluded;
    // The exclusions draw on the same budget, so a cut among them also makes the answer partial.
    whole =
        collect(exclusionRules, exclusionDates, exclusionPeriods, start, range, budget, excluded) &&
        whole;

    detail::EqualDateTimes out;
    for (const CICalendarDateTime& date : excluded) {
        out.add(date);
    }
    // In order, without the repeats of an earlier instance, then without the exclusions.
    detail::EqualDateTimes seen;
    // `seen` keeps only the first of equal instances, so a moment that both a rule and a date give
    // appears once.
    for (const Keyed& item : keyed(included)) {
        if (!seen.contains(*item.value)) {
            seen.add(*item.value);
            if (!out.contains(*item.value)) {
                items.push_back(*item.value);
            }
        }
    }
    return whole;
}

bool CICalendarRecurrenceSet::truncateBefore(const CICalendarDateTime& start,
                                             const CICalendarDateTime& moment) {
    // Works on copies so that, when one rule cannot be truncated, every rule stays as it was; only
    // the caches of the originals are emptied.
    std::vector<CICalendarRecurrence> truncated = rules;
    for (CICalendarRecurrence& rule : truncated) {
        if (!rule.truncateBefore(start, moment)) {
            clearCaches();
            return false;
        }
    }
    rules.swap(truncated);
    // Keeps only the dates strictly before `moment`.
    dates.erase(
        std::remove_if(dates.begin(), dates.end(),
                       [&moment](const CICalendarDateTime& d) { return !before(d, moment); }),
        dates.end());
    // Drops the periods that start after `moment`; a period starting exactly at `moment` stays.
    // The exclusion lists are not changed.
    periods.erase(
        std::remove_if(periods.begin(), periods.end(),
                       [&moment](const CICalendarPeriod& p) { return before(moment, p.start); }),
        periods.end());
    return true;
}

// Each of the six lists is compared without regard to order, repeats counted.
bool CICalendarRecurrenceSet::equals(const CICalendarRecurrenceSet& other) const {
    return sameRules(rules, other.rules) && sameRules(exclusionRules, other.exclusionRules) &&
           sameDates(dates, other.dates) && samePeriods(periods, other.periods) &&
           sameDates(exclusionDates, other.exclusionDates) &&
           samePeriods(exclusionPeriods, other.exclusionPeriods);
}

std::string CICalendarRecurrenceSet::getText() const {
    if (!hasRecurrence()) {
        return NO_RECURRENCE_TEXT;
    }
    // The rule's own text is shown only when it is the set's sole content.
    if (rules.size() == 1 && exclusionRules.empty() && dates.empty() && exclusionDates.empty() &&
        periods.empty() && exclusionPeriods.empty()) {
        return rules.front().getText();
    }
    return MULTIPLE_TEXT;
}

bool CICalendarRecurrenceSet::isSimple() const {
    // Exclusion dates and periods do not affect the answer; a set without rules is simple.
    if (rules.size() > 1 || !exclusionRules.empty() || !dates.empty() || !periods.empty()) {
        return false;
    }
    return rules.empty() || (rules.front().isValid() && rules.front().hasNoByParts());
}

bool CICalendarRecurrenceSet::isBasicPattern() const {
    // Same shape test as isSimple, but the lone rule must pass its own isBasicPattern.
    if (rules.size() > 1 || !exclusionRules.empty() || !dates.empty() || !periods.empty()) {
        return false;
    }
    return rules.empty() || rules.front().isBasicPattern();
}

}  // namespace iCal
