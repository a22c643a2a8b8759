/*
 * Works out which STANDARD or DAYLIGHT observance of a zone is in force at a local wall-clock
 * time, and from it the zone's UTC offset and descriptor. Each element's finalise loads its start,
 * offset, name, rules and sorted RDATE times, all stripped of TZID; the zone's finalise sorts the
 * elements by start. findElement asks the latest candidate of each kind for lastOnsetBefore, which
 * expands rule onsets only inside a three-year window cached in mutable fields, plus the latest
 * onset before that window, spending from an ExpansionBudget. validFor2007 probes offsets on fixed
 * 2007 dates, and rewriteRules2007 ends the old rules and appends rewritten copies.
 */
#include "ical/CICalendarVTimezone.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "ical/CICalendarRecurrence.h"
#include "ical/CICalendarValue.h"
#include "ical/detail/InstanceOrder.h"
#include "ical/detail/RecurrenceExpander.h"
#include "runtime/CICalendarPeriod.h"

namespace iCal {

namespace {

const char* const TZID_PROPERTY = "TZID";

// Offsets of the 2007 check: UTC-8 to UTC-4.
constexpr int LOWEST_2007_OFFSET = -28800;
constexpr int HIGHEST_2007_OFFSET = -14400;

// No UTC flag and no TZID, so the value compares as wall-clock time, like the stripped starts and
// onsets.
CICalendarDateTime floating(int year, int month, int day, int hours) {
    CICalendarDateTime result(year, month, day, hours, 0, 0);
    result.timezone.utc = false;
    result.timezone.tzid.clear();
    return result;
}

// Marked UTC; used only as the UNTIL given to the old rules in rewriteRules2007.
CICalendarDateTime utcTime(int year, int month, int day, int hours) {
    CICalendarDateTime result(year, month, day, hours, 0, 0);
    result.timezone.utc = true;
    result.timezone.tzid.clear();
    return result;
}

// A date-time compared by its wall-clock fields: the TZID dropped, UTC kept.
CICalendarDateTime asLocal(const CICalendarDateTime& dateTime) {
    CICalendarDateTime result(dateTime);
    // posixValid is cleared only when a TZID was dropped, since an instant worked out in that zone
    // no longer matches the bare fields.
    if (!result.timezone.tzid.empty()) {
        result.timezone.tzid.clear();
        result.posixValid = false;
    }
    return result;
}

// January 1 00:00 of a year, floating; years beyond the field's range are brought into it.
CICalendarDateTime newYear(int64_t year) {
    // The clamp keeps the year in int range when the doubling search in latestBefore subtracts
    // large spans; a year far below INT32_MIN becomes INT32_MIN.
    return floating(static_cast<int>(std::clamp<int64_t>(year, INT32_MIN, INT32_MAX)), 1, 1, 0);
}

using detail::before;

// The last of `sorted` before `limit`, or null.
const CICalendarDateTime* lastBefore(const std::vector<CICalendarDateTime>& sorted,
                                     const CICalendarDateTime& limit) {
    // lower_bound stops at the first element not before limit, so the one ahead of it is the last
    // strictly earlier; for {Mar 1, Jun 1, Oct 1} and limit Jun 1 it returns Mar 1.
    const auto found = std::lower_bound(sorted.begin(), sorted.end(), limit, before);
    return found == sorted.begin() ? nullptr : &*(found - 1);
}

bool inRange2007(int offset) {
    return offset >= LOWEST_2007_OFFSET && offset <= HIGHEST_2007_OFFSET;
}

// Replaces the element's start and rule by the 2007 ones on a copy, and ends the
// element's own rules at `until`, rewriting its RRULE and RDATE properties.
std::unique_ptr<CICalendarComponent> rewriteElement(CICalendarVTimezoneElement& element,
                                                    const CICalendarDateTime& start, int ordinal,
                                                    int month, const CICalendarDateTime& until) {
    // The clone keeps TZOFFSETTO, TZNAME and the other properties; only the timing properties are
    // replaced.
    std::unique_ptr<CICalendarComponent> copy = element.clone();
    for (const char* name : {"DTSTART", "RRULE", "EXRULE", "RDATE", "EXDATE"}) {
        copy->removeProperties(name);
    }
    copy->addProperty(CICalendarProperty("DTSTART", start));
    CICalendarRecurrence rule;
    rule.frequency = CICalendarRecurrence::YEARLY;
    rule.interval = 1;
    rule.byDay.emplace_back(ordinal, CICalendarRecurrence::SUNDAY);
    rule.byMonth.push_back(month);
    copy->addProperty(CICalendarProperty("RRULE", rule));
    // Reloads the copy's fields from its new properties, so its start and rule hold the 2007
    // values before it joins the zone.
    copy->finalise();

    CICalendarRecurrenceSet& set = element.getRecurrences();
    // The rules are changed in place through the element's own set; any earlier UNTIL is
    // overwritten.
    for (CICalendarRecurrence& old : set.rules) {
        old.hasUntil = true;
        old.until = until;
    }
    // The changed rules and dates are written back as properties so that output and a later
    // finalise keep the new UNTIL.
    element.removeProperties("RRULE");
    element.removeProperties("RDATE");
    for (const CICalendarRecurrence& old : set.rules) {
        element.addProperty(CICalendarProperty("RRULE", old));
    }
    for (const CICalendarDateTime& date : set.dates) {
        element.addProperty(CICalendarProperty("RDATE", std::vector<CICalendarDateTime>{date}));
    }
    // Drops the cached window and rule caches so the next question expands the rules with the new
    // UNTIL.
    element.clearOnsets();
    return copy;
}

}  // namespace

// CICalendarVTimezone

CICalendarVTimezone::CICalendarVTimezone(unsigned long calendarRef)
    : CICalendarComponent(calendarRef), sortOffset_(1) {}

// sortOffset_ is copied, so a value already computed carries over to the copy.
CICalendarVTimezone::CICalendarVTimezone(const CICalendarVTimezone& other)
    : CICalendarComponent(other), tzid_(other.tzid_), sortOffset_(other.sortOffset_) {}

CICalendarVTimezone::~CICalendarVTimezone() = default;

std::unique_ptr<CICalendarComponent> CICalendarVTimezone::create(const unsigned long& calendarRef) {
    return std::make_unique<CICalendarVTimezone>(calendarRef);
}

void CICalendarVTimezone::finalise() {
    loadText(TZID_PROPERTY, tzid_);
    // The sort is stable, so elements with equal starts keep their input order; findElement takes
    // the last one per kind. The casts rely on addSubComponent admitting only STANDARD and
    // DAYLIGHT elements.
    std::stable_sort(
        getSubComponentList().begin(), getSubComponentList().end(),
        [](const std::unique_ptr<CICalendarComponent>& a,
           const std::unique_ptr<CICalendarComponent>& b) {
            return static_cast<const CICalendarVTimezoneElement&>(*a).getOnsetStart().compare(
                       static_cast<const CICalendarVTimezoneElement&>(*b).getOnsetStart()) < 0;
        });
    CICalendarComponent::finalise();
}

std::unique_ptr<CICalendarComponent> CICalendarVTimezone::clone() const {
    return std::make_unique<CICalendarVTimezone>(*this);
}

int CICalendarVTimezone::getType() const {
    return VTIMEZONE;
}

const std::string& CICalendarVTimezone::getBeginDelimiter() const {
    static const std::string text = "BEGIN:VTIMEZONE";
    return text;
}

const std::string& CICalendarVTimezone::getEndDelimiter() const {
    static const std::string text = "END:VTIMEZONE";
    return text;
}

const std::string& CICalendarVTimezone::getMimeComponentName() const {
    static const std::string text;
    return text;
}

bool CICalendarVTimezone::addSubComponent(std::unique_ptr<CICalendarComponent>& component) {
    // On a false return the caller's pointer is left untouched, so the caller still owns the
    // refused component.
    if (!component || (component->getType() != STANDARD && component->getType() != DAYLIGHT)) {
        return false;
    }
    const auto& element = static_cast<const CICalendarVTimezoneElement&>(*component);
    // An element whose rules and dates give 13 onsets in some year is refused; one giving 12 is
    // taken.
    if (element.maxOnsetsPerYear() > CICalendarVTimezoneElement::MAX_ONSETS_PER_YEAR) {
        return false;
    }
    return takeSubComponent(component);
}

const std::string& CICalendarVTimezone::getMapKey() const {
    return tzid_;
}

std::string CICalendarVTimezone::getMasterKey() const {
    return tzid_;
}

std::vector<CICalendarVTimezoneElement*> CICalendarVTimezone::elements() const {
    std::vector<CICalendarVTimezoneElement*> result;
    for (const auto& sub : getSubComponents()) {
        // The cast holds because addSubComponent lets in only elements.
        result.push_back(static_cast<CICalendarVTimezoneElement*>(sub.get()));
    }
    return result;
}

const CICalendarVTimezoneElement* CICalendarVTimezone::findElement(
    const CICalendarDateTime& dateTime) const {
    // Dropping the TZID makes the comparison work on wall-clock fields, like the stored starts.
    const CICalendarDateTime local = asLocal(dateTime);
    const CICalendarVTimezoneElement* standard = nullptr;
    const CICalendarVTimezoneElement* daylight = nullptr;
    for (const CICalendarVTimezoneElement* element : elements()) {
        // Strictly earlier: an element starting exactly at the time is not yet in force. After
        // finalise's sort, the last match per kind is the latest-starting one.
        if (element->getOnsetStart().compare(local) < 0) {
            (element->isDaylight() ? daylight : standard) = element;
        }
    }
    if (standard == nullptr || daylight == nullptr) {
        // With only one kind started, no onset comparison is needed; neither started gives null.
        return standard != nullptr ? standard : daylight;
    }
    const CICalendarDateTime standardOnset = standard->lastOnsetBefore(local);
    const CICalendarDateTime daylightOnset = daylight->lastOnsetBefore(local);
    // For July 2020, a standard onset of November 2019 and a daylight onset of March 2020 pick
    // daylight; equal onsets fail the test and pick standard.
    return daylightOnset.compare(standardOnset) > 0 ? daylight : standard;
}

int CICalendarVTimezone::getOffsetSeconds(const CICalendarDateTime& dateTime) const {
    const CICalendarVTimezoneElement* element = findElement(dateTime);
    // With no element in force the zone acts as UTC.
    return element == nullptr ? 0 : element->getOffsetTo();
}

std::string CICalendarVTimezone::getDescriptor(const CICalendarDateTime& dateTime) const {
    const CICalendarVTimezoneElement* element = findElement(dateTime);
    if (element == nullptr) {
        return std::string();
    }
    if (!element->getTZName().empty()) {
        return "(" + element->getTZName() + ")";
    }
    // For an offset of -16200 the magnitude gives 4 hours and 30 minutes, so the text is "-0430";
    // the sign is taken separately so the division works on a positive value.
    const long offset = element->getOffsetTo();
    const long magnitude = std::labs(offset);
    char text[32];
    std::snprintf(text, sizeof text, "%s%02ld%02ld", offset < 0 ? "-" : "+", magnitude / 3600,
                  (magnitude % 3600) / 60);
    return text;
}

int CICalendarVTimezone::getSortOffset() {
    // The constructor sets 1 to mean not yet computed; any other value is returned as kept.
    if (sortOffset_ != 1) {
        return sortOffset_;
    }
    const std::vector<CICalendarVTimezoneElement*> list = elements();
    if (list.empty()) {
        sortOffset_ = 0;
    } else {
        // Uses list order, the start order after finalise; offsets of +3600 and +7200 give 5400.
        const long first = list[0]->getOffsetTo();
        const long second = list.size() > 1 ? list[1]->getOffsetTo() : first;
        sortOffset_ = static_cast<int>((first + second) / 2);
    }
    return sortOffset_;
}

void CICalendarVTimezone::merge(const CICalendarVTimezone& /*other*/) {}

bool CICalendarVTimezone::validFor2007() const {
    // Each probe is a floating 2007 time run through getOffsetSeconds, which fills the elements'
    // onset caches.
    const auto off = [this](int month, int day, int hours) {
        return getOffsetSeconds(floating(2007, month, day, hours));
    };
    // A zone at -18000 that keeps -18000 at both times on March 11 but shows -14400 at noon on
    // April 1 is on the old spring date, so the answer is false.
    const int marchEarly = off(3, 11, 0);
    const int aprilEarly = off(4, 1, 0);
    if (marchEarly == off(3, 11, 12) && inRange2007(marchEarly) &&
        off(4, 1, 12) == aprilEarly + 3600 && inRange2007(aprilEarly)) {
        return false;
    }
    // Mirror of the spring test: -14400 early on October 28 and -18000 at noon, with no change on
    // November 4, gives false.
    const int novemberEarly = off(11, 4, 0);
    const int octoberEarly = off(10, 28, 0);
    if (novemberEarly == off(11, 4, 12) && inRange2007(novemberEarly) &&
        off(10, 28, 12) == octoberEarly - 3600 && inRange2007(octoberEarly)) {
        return false;
    }
    // True also for zones outside the offset range or without elements, whose offset of 0 lies
    // outside it.
    return true;
}

void CICalendarVTimezone::upgradeRules2007() {
    if (!validFor2007()) {
        rewriteRules2007();
    }
}

void CICalendarVTimezone::rewriteRules2007() {
    CICalendarVTimezoneElement* standard = nullptr;
    CICalendarVTimezoneElement* daylight = nullptr;
    // Keeps the last element of each kind in list order.
    for (CICalendarVTimezoneElement* element : elements()) {
        (element->isDaylight() ? daylight : standard) = element;
    }
    if (daylight != nullptr) {
        // The copy starts 2007-03-11 02:00 floating with the second Sunday of March yearly; the
        // old daylight rules end 2006-04-02 07:00 UTC.
        std::unique_ptr<CICalendarComponent> copy =
            rewriteElement(*daylight, floating(2007, 3, 11, 2), 2, 3, utcTime(2006, 4, 2, 7));
        // Appended last, so findElement's last-in-list choice picks the copy for times after its
        // 2007 start.
        takeSubComponent(copy);
    }
    if (standard != nullptr) {
        std::unique_ptr<CICalendarComponent> copy =
            rewriteElement(*standard, floating(2007, 11, 4, 2), 1, 11, utcTime(2006, 10, 29, 6));
        takeSubComponent(copy);
    }
}

// CICalendarVTimezoneElement

CICalendarVTimezoneElement::CICalendarVTimezoneElement(unsigned long calendarRef)
    : CICalendarVTimezone(calendarRef), offsetTo_(0), windowValid_(false) {}

CICalendarVTimezoneElement::CICalendarVTimezoneElement(const CICalendarVTimezoneElement& other)
    : CICalendarVTimezone(other),
      onsetStart_(other.onsetStart_),
      offsetTo_(other.offsetTo_),
      tzName_(other.tzName_),
      recurrences_(other.recurrences_),
      sortedDates_(other.sortedDates_),
      windowValid_(false) {}

CICalendarVTimezoneElement::~CICalendarVTimezoneElement() = default;

void CICalendarVTimezoneElement::finalise() {
    loadDateTime("DTSTART", onsetStart_);
    // The start is kept without TZID so it compares with the wall-clock times asked for.
    onsetStart_ = asLocal(onsetStart_);
    loadInteger("TZOFFSETTO", offsetTo_, CICalendarValue::UTC_OFFSET);
    loadText("TZNAME", tzName_);
    // Starts from an empty set, so the set holds only what the current RRULE and RDATE properties
    // give.
    recurrences_ = CICalendarRecurrenceSet();
    loadRecurrenceRules("RRULE", recurrences_, true);
    loadRecurrenceDates("RDATE", recurrences_, true);
    sortedDates_.clear();
    // Both RDATE dates and RDATE period starts count as onsets; the dates in the set are also
    // stripped in place.
    for (CICalendarDateTime& date : recurrences_.dates) {
        date = asLocal(date);
        sortedDates_.push_back(date);
    }
    for (const CICalendarPeriod& period : recurrences_.periods) {
        sortedDates_.push_back(asLocal(period.start));
    }
    // Sorted so the binary searches in lastBefore and fillWindow work.
    std::stable_sort(sortedDates_.begin(), sortedDates_.end(), before);
    // The cached window was built from the old fields and must not be reused.
    clearOnsets();
    CICalendarComponent::finalise();
}

int64_t CICalendarVTimezoneElement::maxOnsetsPerYear() const {
    int64_t onsets = 0;
    for (const CICalendarRecurrence& rule : recurrences_.rules) {
        onsets += rule.maxInstancesPerYear();
    }
    // The dates are sorted: the most of them in one year is the longest run of one year.
    int64_t mostInYear = 0;
    // For date years 2001, 2001, 2003, 2003, 2003 the runs are 2 and 3, so mostInYear is 3.
    for (std::size_t first = 0, next = 0; first < sortedDates_.size(); first = next) {
        while (next < sortedDates_.size() && sortedDates_[next].year == sortedDates_[first].year) {
            ++next;
        }
        mostInYear = std::max<int64_t>(mostInYear, static_cast<int64_t>(next - first));
    }
    return onsets + mostInYear;
}

CICalendarDateTime CICalendarVTimezoneElement::lastOnsetBefore(
    const CICalendarDateTime& dateTime) const {
    CICalendarDateTime t = asLocal(dateTime);
    // Without rules or dates the start is the only onset; an element starting after t also answers
    // its start.
    if (!recurrences_.hasRecurrence() || onsetStart_.compare(t) > 0) {
        return onsetStart_;
    }
    // Later times are treated as January 1 2501, so onsets are expanded only up to the end of
    // 2500.
    if (t.year > MAX_ONSET_YEAR) {
        t = newYear(MAX_ONSET_YEAR + 1);
    }
    // The window is refilled only when t falls outside it; a t equal to windowTo_ counts as
    // inside, since every kept onset is before it.
    if (!windowValid_ || before(t, windowFrom_) || before(windowTo_, t)) {
        ExpansionBudget::Scope scope("CICalendarVTimezoneElement::lastOnsetBefore()");
        // windowValid_ keeps whether the fill was whole, so a window cut by the budget is filled
        // again on the next question.
        windowValid_ = fillWindow(t, scope.budget());
    }
    const CICalendarDateTime* onset = lastBefore(onsets_, t);
    // No kept onset before t means the answer lies before the window.
    return onset != nullptr ? *onset : onsetBeforeWindow_;
}

bool CICalendarVTimezoneElement::fillWindow(const CICalendarDateTime& t,
                                            ExpansionBudget& budget) const {
    // For t in 2020 the window is [2019-01-01, 2022-01-01).
    windowFrom_ = newYear(static_cast<int64_t>(t.year) - 1);
    windowTo_ = newYear(static_cast<int64_t>(t.year) - 1 + ONSET_WINDOW_YEARS);
    onsets_.clear();
    bool whole = true;
    // The start itself is an onset when it lies inside the window.
    if (!before(onsetStart_, windowFrom_) && before(onsetStart_, windowTo_)) {
        onsets_.push_back(onsetStart_);
    }
    for (const CICalendarRecurrence& rule : recurrences_.rules) {
        // Invalid rules and frequencies outside SECONDLY..YEARLY are not expanded.
        if (!rule.isValid() || rule.frequency < CICalendarRecurrence::SECONDLY ||
            rule.frequency > CICalendarRecurrence::YEARLY) {
            continue;
        }
        std::vector<CICalendarDateTime> found;
        // run is evaluated before the && whole, so every rule is still expanded after an earlier
        // one was cut.
        whole = !detail::RecurrenceExpander(rule, onsetStart_, budget)
                     .run(windowFrom_, windowTo_, found)
                     .cut &&
                whole;
        onsets_.insert(onsets_.end(), found.begin(), found.end());
    }
    // Two binary searches pick the RDATE times in [windowFrom_, windowTo_).
    const auto first =
        std::lower_bound(sortedDates_.begin(), sortedDates_.end(), windowFrom_, before);
    const auto last = std::lower_bound(first, sortedDates_.end(), windowTo_, before);
    onsets_.insert(onsets_.end(), first, last);
    // Rule onsets and dates were appended rule by rule, so one sort puts them in order for
    // lastBefore.
    std::stable_sort(onsets_.begin(), onsets_.end(), before);
    // The search before the window can also set whole to false.
    onsetBeforeWindow_ = latestBefore(windowFrom_, budget, whole);
    return whole;
}

CICalendarDateTime CICalendarVTimezoneElement::latestBefore(const CICalendarDateTime& limit,
                                                            ExpansionBudget& budget,
                                                            bool& whole) const {
    CICalendarDateTime latest = onsetStart_;
    // A start not before the limit leaves no earlier onset, so the start is returned.
    if (!before(onsetStart_, limit)) {
        return latest;
    }
    if (const CICalendarDateTime* date = lastBefore(sortedDates_, limit)) {
        if (before(latest, *date)) {
            latest = *date;
        }
    }
    for (const CICalendarRecurrence& rule : recurrences_.rules) {
        if (!rule.isValid() || rule.frequency < CICalendarRecurrence::SECONDLY ||
            rule.frequency > CICalendarRecurrence::YEARLY) {
            continue;
        }
        detail::RecurrenceExpander expander(rule, onsetStart_, budget);
        std::vector<CICalendarDateTime> found;
        // A COUNT rule is counted from its start anyway: one run. Any other is searched
        // back from the limit in spans of 2, 4, 8... years.
        CICalendarDateTime high = limit;
        // With the limit at 2019-01-01 and a 1970 start, the search tries [2017, 2019), then
        // [2013, 2017), [2005, 2013) and so on, until onsets turn up, the budget cuts, or low
        // reaches the start, which ends the loop after that run.
        for (int64_t span = ONSET_WINDOW_YEARS - 1;; span *= 2) {
            CICalendarDateTime low = newYear(static_cast<int64_t>(high.year) - span);
            if (rule.hasCount || !before(onsetStart_, low)) {
                low = onsetStart_;
            }
            const detail::RecurrenceExpander::Result result = expander.run(low, high, found);
            whole = whole && !result.cut;
            if (!found.empty() || result.cut || !before(onsetStart_, low)) {
                break;
            }
            high = low;
        }
        // Keeps the latest across the dates and every rule.
        if (!found.empty() && before(latest, found.back())) {
            latest = found.back();
        }
    }
    return latest;
}

void CICalendarVTimezoneElement::clearOnsets() {
    // Clearing the rules' caches too makes the next expansion start from the current rules.
    windowValid_ = false;
    onsets_.clear();
    recurrences_.clearCaches();
}

// CICalendarVTimezoneStandard and CICalendarVTimezoneDaylight

CICalendarVTimezoneStandard::CICalendarVTimezoneStandard(unsigned long calendarRef)
    : CICalendarVTimezoneElement(calendarRef) {}

// The defaulted copy leaves all element fields to the base copy constructor.
CICalendarVTimezoneStandard::CICalendarVTimezoneStandard(const CICalendarVTimezoneStandard& other) =
    default;

CICalendarVTimezoneStandard::~CICalendarVTimezoneStandard() = default;

std::unique_ptr<CICalendarComponent> CICalendarVTimezoneStandard::create(
    const unsigned long& calendarRef) {
    return std::make_unique<CICalendarVTimezoneStandard>(calendarRef);
}

std::unique_ptr<CICalendarComponent> CICalendarVTimezoneStandard::clone() const {
    return std::make_unique<CICalendarVTimezoneStandard>(*this);
}

int CICalendarVTimezoneStandard::getType() const {
    return STANDARD;
}

const std::string& CICalendarVTimezoneStandard::getBeginDelimiter() const {
    static const std::string text = "BEGIN:STANDARD";
    return text;
}

const std::string& CICalendarVTimezoneStandard::getEndDelimiter() const {
    static const std::string text = "END:STANDARD";
    return text;
}

CICalendarVTimezoneDaylight::CICalendarVTimezoneDaylight(unsigned long calendarRef)
    : CICalendarVTimezoneElement(calendarRef) {}

CICalendarVTimezoneDaylight::CICalendarVTimezoneDaylight(const CICalendarVTimezoneDaylight& other) =
    default;

CICalendarVTimezoneDaylight::~CICalendarVTimezoneDaylight() = default;

std::unique_ptr<CICalendarComponent> CICalendarVTimezoneDaylight::create(
    const unsigned long& calendarRef) {
    return std::make_unique<CICalendarVTimezoneDaylight>(calendarRef);
}

std::unique_ptr<CICalendarComponent> CICalendarVTimezoneDaylight::clone() const {
    return std::make_unique<CICalendarVTimezoneDaylight>(*this);
}

int CICalendarVTimezoneDaylight::getType() const {
    return DAYLIGHT;
}

const std::string& CICalendarVTimezoneDaylight::getBeginDelimiter() const {
    static const std::string text = "BEGIN:DAYLIGHT";
    return text;
}

const std::string& CICalendarVTimezoneDaylight::getEndDelimiter() const {
    static const std::string text = "END:DAYLIGHT";
    return text;
}

}  // namespace iCal
