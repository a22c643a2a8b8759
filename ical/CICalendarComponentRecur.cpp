/*
 * Holds the timing, summary and recurrence of an event or to-do and expands it into instances
 * within a period. finalise reads the properties into cached fields and rebuilds the recurrence
 * set. For an override linked to another master_, each loader falls back to the master when the
 * override lacks the property, which is why setMaster runs finalise again. The setters keep cached
 * fields and properties in step by removing old properties before adding new ones. expandPeriod
 * gets the UID's recorded RECURRENCE-IDs and overrides from the calendar and drops the dates they
 * replace. It gives each remaining date to a range override or to this master, charging an
 * ExpansionBudget.
 */
#include "ical/CICalendarComponentRecur.h"

#include <algorithm>

#include "ical/CICalendar.h"
#include "ical/CICalendarClock.h"
#include "ical/CICalendarComponentExpanded.h"
#include "ical/CICalendarRecurrenceSet.h"
#include "ical/ExpansionBudget.h"
#include "ical/detail/EqualDateTimes.h"
#include "ical/detail/InstanceOrder.h"
#include "ical/detail/PropertyNames.h"
#include "ical/detail/RangeOverrides.h"
#include "ical/detail/Timing.h"

namespace iCal {

namespace {

using detail::DESCRIPTION;
using detail::DTEND;
using detail::DTSTAMP;
using detail::DTSTART;
using detail::DUE;
using detail::DURATION;
using detail::EXDATE;
using detail::EXRULE;
using detail::LOCATION;
using detail::RDATE;
using detail::RECURRENCE_ID;
using detail::RRULE;
using detail::SUMMARY;
using detail::TRANSP;

const char* const RANGE = "RANGE";
const char* const TRANSPARENT = "TRANSPARENT";
const char* const THIS_AND_FUTURE = "THISANDFUTURE";
const char* const THIS_AND_PRIOR = "THISANDPRIOR";

using detail::after;
using detail::before;

void appendInstance(CICalendarComponentRecur* owner, const CICalendarDateTime& date,
                    CICalendarComponentRecur::Instances& list) {
    list.push_back(std::make_shared<CICalendarComponentExpanded>(owner, date));
}

}  // namespace

// Starts as its own master; master_ == this marks a master or an unlinked override throughout the
// loaders and setMaster.
CICalendarComponentRecur::CICalendarComponentRecur(unsigned long calendarRef)
    : CICalendarComponent(calendarRef),
      master_(this),
      hasStamp_(false),
      hasStart_(false),
      hasEnd_(false),
      endFromDuration_(false),
      hasRecurrenceId_(false),
      rangeThisAndFuture_(false),
      rangeThisAndPrior_(false) {}

CICalendarComponentRecur::CICalendarComponentRecur(const CICalendarComponentRecur& other)
    : CICalendarComponent(other),
      master_(other.master_ != &other ? other.master_ : this),
      mapKey_(other.mapKey_),
      summary_(other.summary_),
      stamp_(other.stamp_),
      hasStamp_(other.hasStamp_),
      start_(other.start_),
      hasStart_(other.hasStart_),
      end_(other.end_),
      hasEnd_(other.hasEnd_),
      endFromDuration_(other.endFromDuration_),
      hasRecurrenceId_(other.hasRecurrenceId_),
      rangeThisAndFuture_(other.rangeThisAndFuture_),
      rangeThisAndPrior_(other.rangeThisAndPrior_),
      recurrenceId_(other.recurrenceId_) {
    // The set is copied into a new one so the two components never share it.
    if (other.recurrenceSet_) {
        recurrenceSet_ = std::make_unique<CICalendarRecurrenceSet>();
        recurrenceSet_->assign(*other.recurrenceSet_);
    }
}

CICalendarComponentRecur::~CICalendarComponentRecur() = default;

void CICalendarComponentRecur::finalise() {
    CICalendarComponent::finalise();

    hasStamp_ = loadDateTime(DTSTAMP, stamp_);
    hasStart_ = loadDateTime(DTSTART, start_);

    // An override's own DURATION wins over the DTEND it would take from its master.
    CICalendarDuration duration;
    // DTEND is read when present or when DURATION is absent, the latter letting an override
    // inherit its master's DTEND through the fallback loaders; an override with its own DURATION
    // skips the inherited DTEND.
    if ((hasProperty(DTEND) || !hasProperty(DURATION)) && loadDateTime(DTEND, end_)) {
        hasEnd_ = true;
        endFromDuration_ = false;
    } else if (loadDuration(DURATION, duration)) {
        end_ = start_ + duration;
        endFromDuration_ = true;
    } else {
        // With neither, the component has zero length: end equals start.
        end_ = start_;
    }
    fixEndBeforeStart();

    loadText(SUMMARY, summary_);

    hasRecurrenceId_ = loadDateTime(RECURRENCE_ID, recurrenceId_);
    if (hasRecurrenceId_) {
        // An override's own RECURRENCE-ID: the first of the name.
        const auto first = getProperties().lower_bound(RECURRENCE_ID);
        // Only the first RECURRENCE-ID property's RANGE attribute counts; with no RANGE both flags
        // end up false.
        const std::string range = first != getProperties().end() && first->first == RECURRENCE_ID
                                      ? first->second.getAttributeValue(RANGE)
                                      : std::string();
        rangeThisAndFuture_ = range == THIS_AND_FUTURE;
        rangeThisAndPrior_ = range == THIS_AND_PRIOR;
    }
    // The key depends on the RECURRENCE-ID just read, so it is rebuilt after it.
    updateMapKey();

    // Rebuilt, not appended to, so that finalising again (as linking an override
    // does) never doubles the set.
    if (hasProperty(RRULE) || hasProperty(RDATE) || hasProperty(EXRULE) || hasProperty(EXDATE)) {
        // hasProperty checks only this component's own properties, so an override with no rules of
        // its own builds no set, although the loaders below could fall back.
        recurrenceSet_ = std::make_unique<CICalendarRecurrenceSet>();
        loadRecurrenceRules(RRULE, *recurrenceSet_, true);
        loadRecurrenceDates(RDATE, *recurrenceSet_, true);
        loadRecurrenceRules(EXRULE, *recurrenceSet_, false);
        loadRecurrenceDates(EXDATE, *recurrenceSet_, false);
    }
}

bool CICalendarComponentRecur::fallsBack(const char* name) const {
    // Fallback applies only to a linked override that lacks the property itself; a master never
    // falls back.
    return master_ != this && master_ != nullptr && !hasProperty(name);
}

bool CICalendarComponentRecur::loadInteger(const char* name, int& output, int type) {
    if (CICalendarComponent::loadInteger(name, output, type)) {
        return true;
    }
    // A property present here that fails to load does not fall back, because fallsBack tests
    // presence, not success.
    return fallsBack(name) && master_->loadInteger(name, output, type);
}

bool CICalendarComponentRecur::loadText(const char* name, std::string& output) {
    if (CICalendarComponent::loadText(name, output)) {
        return true;
    }
    return fallsBack(name) && master_->loadText(name, output);
}

bool CICalendarComponentRecur::loadDateTime(const char* name, CICalendarDateTime& output) {
    if (CICalendarComponent::loadDateTime(name, output)) {
        return true;
    }
    return fallsBack(name) && master_->loadDateTime(name, output);
}

bool CICalendarComponentRecur::loadDuration(const char* name, CICalendarDuration& output) {
    if (CICalendarComponent::loadDuration(name, output)) {
        return true;
    }
    return fallsBack(name) && master_->loadDuration(name, output);
}

bool CICalendarComponentRecur::loadPeriod(const char* name, CICalendarPeriod& output) {
    if (CICalendarComponent::loadPeriod(name, output)) {
        return true;
    }
    return fallsBack(name) && master_->loadPeriod(name, output);
}

bool CICalendarComponentRecur::loadRecurrenceRules(const char* name, CICalendarRecurrenceSet& set,
                                                   bool include) {
    if (CICalendarComponent::loadRecurrenceRules(name, set, include)) {
        return true;
    }
    return fallsBack(name) && master_->loadRecurrenceRules(name, set, include);
}

bool CICalendarComponentRecur::loadRecurrenceDates(const char* name, CICalendarRecurrenceSet& set,
                                                   bool include) {
    if (CICalendarComponent::loadRecurrenceDates(name, set, include)) {
        return true;
    }
    return fallsBack(name) && master_->loadRecurrenceDates(name, set, include);
}

const std::string& CICalendarComponentRecur::getMapKey() const {
    return mapKey_;
}

std::string CICalendarComponentRecur::getMasterKey() const {
    // The key a master of this UID has, whether or not this component is one; link uses it to find
    // an override's master.
    return "u:" + getUID();
}

void CICalendarComponentRecur::initUID(const std::string& text) {
    CICalendarComponent::initUID(text);
    updateMapKey();
}

void CICalendarComponentRecur::initDTSTAMP() {
    CICalendarComponent::initDTSTAMP();
    hasStamp_ = loadDateTime(DTSTAMP, stamp_);
}

bool CICalendarComponentRecur::isMaster() const {
    return !hasRecurrenceId_;
}

void CICalendarComponentRecur::updateMapKey() {
    // A master gets "u:" plus its UID, an override "r:" plus its UID plus its RECURRENCE-ID text,
    // matching what findOverride builds.
    mapKey_ = hasRecurrenceId_ ? "r:" + getUID() + recurrenceId_.toText() : "u:" + getUID();
}

void CICalendarComponentRecur::setMaster(CICalendarComponentRecur* master) {
    // Null means unlinking: the component becomes its own master and keeps the timing already
    // cached.
    master_ = master != nullptr ? master : this;
    if (master_ == this) {
        return;
    }
    // Read again so that properties this override lacks now come from the new master.
    finalise();
    const bool ownStart = hasProperty(DTSTART);
    if (!ownStart) {
        // Without its own DTSTART an override starts at its RECURRENCE-ID instead of the master's
        // DTSTART that finalise inherited.
        start_ = recurrenceId_;
    }
    CICalendarDuration duration;
    if (!hasProperty(DTEND) && !hasProperty(DURATION)) {
        // With no end of its own the override takes the master's length: master 09:00 to 10:00 and
        // an override starting at 14:00 gives 15:00.
        end_ = start_ + (master_->end_ - master_->start_);
    } else if (hasProperty(DURATION) && !ownStart && loadDuration(DURATION, duration)) {
        end_ = start_ + duration;
    }
}

void CICalendarComponentRecur::fixEndBeforeStart() {
    // Only when a start exists; a DUE-only item has hasStart_ false and is left alone.
    if (hasStart_ && before(end_, start_)) {
        detail::correctEnd(start_, end_, endFromDuration_);
    }
}

void CICalendarComponentRecur::removeTimingProperties() {
    removeProperties(DTSTART);
    removeProperties(DTEND);
    removeProperties(DURATION);
    removeProperties(DUE);
}

void CICalendarComponentRecur::setStartEnd(const CICalendarDateTime& start,
                                           const CICalendarDateTime& end) {
    start_ = start;
    end_ = end;
    hasStart_ = true;
    hasEnd_ = true;
    endFromDuration_ = false;
    fixEndBeforeStart();
    // All timing properties, DUE included, are removed before the new pair is written, so DTEND
    // and DURATION never sit side by side.
    removeTimingProperties();
    addProperty(CICalendarProperty(DTSTART, start));
    addProperty(CICalendarProperty(DTEND, end));
}

void CICalendarComponentRecur::setStartDuration(const CICalendarDateTime& start,
                                                const CICalendarDuration& duration) {
    start_ = start;
    hasStart_ = true;
    // hasEnd_ false with endFromDuration_ true marks the end as derived, not stored as DTEND.
    hasEnd_ = false;
    end_ = start + duration;
    endFromDuration_ = true;
    removeTimingProperties();
    addProperty(CICalendarProperty(DTSTART, start));
    // end_ always holds start plus duration even when detail::writesDuration declines to write the
    // property.
    if (detail::writesDuration(start, duration)) {
        addProperty(CICalendarProperty(DURATION, duration));
    }
}

void CICalendarComponentRecur::setDue(const CICalendarDateTime& due) {
    // A DUE-only item has no start; start_ and end_ both hold the due time, so occursIn treats it
    // as a single point.
    hasStart_ = false;
    hasEnd_ = true;
    endFromDuration_ = false;
    start_ = due;
    end_ = due;
    removeTimingProperties();
    addProperty(CICalendarProperty(DUE, due));
}

void CICalendarComponentRecur::clearTiming() {
    hasStart_ = false;
    hasEnd_ = false;
    endFromDuration_ = false;
    // Each field falls back to today in its own previous timezone.
    start_ = CICalendarClock::today(start_.timezone);
    end_ = CICalendarClock::today(end_.timezone);
    removeTimingProperties();
}

void CICalendarComponentRecur::setSummary(const std::string& summary) {
    summary_ = summary;
    removeProperties(SUMMARY);
    // An empty summary leaves no SUMMARY property, though it is still cached.
    if (!summary.empty()) {
        addProperty(CICalendarProperty(SUMMARY, summary, CICalendarValue::TEXT));
    }
}

bool CICalendarComponentRecur::isTransparent() {
    std::string text;
    // A linked override without TRANSP takes its master's.
    return loadText(TRANSP, text) && text == TRANSPARENT;
}

void CICalendarComponentRecur::setTransparent(bool transparent) {
    removeProperties(TRANSP);
    if (transparent) {
        addProperty(CICalendarProperty(TRANSP, TRANSPARENT, CICalendarValue::TEXT));
    }
}

std::string CICalendarComponentRecur::getLocation() {
    std::string text;
    loadText(LOCATION, text);
    return text;
}

std::string CICalendarComponentRecur::getDescription() {
    std::string text;
    loadText(DESCRIPTION, text);
    return text;
}

void CICalendarComponentRecur::setDescriptionAndLocation(const std::string& description,
                                                         const std::string& location) {
    removeProperties(DESCRIPTION);
    removeProperties(LOCATION);
    if (!description.empty()) {
        addProperty(CICalendarProperty(DESCRIPTION, description, CICalendarValue::TEXT));
    }
    if (!location.empty()) {
        addProperty(CICalendarProperty(LOCATION, location, CICalendarValue::TEXT));
    }
}

void CICalendarComponentRecur::setRecurrenceSet(const CICalendarRecurrenceSet& set) {
    if (!recurrenceSet_) {
        recurrenceSet_ = std::make_unique<CICalendarRecurrenceSet>();
    }
    // Assigning the set to itself is skipped; the properties are still rewritten from it.
    if (recurrenceSet_.get() != &set) {
        recurrenceSet_->assign(set);
    }
    removeProperties(RRULE);
    removeProperties(EXRULE);
    removeProperties(RDATE);
    removeProperties(EXDATE);
    for (const CICalendarRecurrence& rule : recurrenceSet_->rules) {
        addProperty(CICalendarProperty(RRULE, rule));
    }
    for (const CICalendarRecurrence& rule : recurrenceSet_->exclusionRules) {
        addProperty(CICalendarProperty(EXRULE, rule));
    }
    for (const CICalendarDateTime& date : recurrenceSet_->dates) {
        // Each RDATE and EXDATE is written as its own property holding one date.
        addProperty(CICalendarProperty(RDATE, std::vector<CICalendarDateTime>{date}));
    }
    for (const CICalendarDateTime& date : recurrenceSet_->exclusionDates) {
        addProperty(CICalendarProperty(EXDATE, std::vector<CICalendarDateTime>{date}));
    }
}

void CICalendarComponentRecur::excludeInstance(const CICalendarDateTime& instance) {
    if (!recurrenceSet_) {
        // Without a recurrence set neither the set nor an EXDATE property changes.
        return;
    }
    recurrenceSet_->exclusionDates.push_back(instance);
    addProperty(CICalendarProperty(EXDATE, std::vector<CICalendarDateTime>{instance}));
}

bool CICalendarComponentRecur::excludeFutureInstances(const CICalendarDateTime& instance) {
    if (!recurrenceSet_) {
        // A component with no recurrence set has no future instances, so it reports success.
        return true;
    }
    // On failure nothing is rewritten; on success only RRULE and RDATE are, and the exclusion
    // properties stay as written.
    if (!recurrenceSet_->truncateBefore(start_, instance)) {
        return false;
    }
    removeProperties(RRULE);
    removeProperties(RDATE);
    for (const CICalendarRecurrence& rule : recurrenceSet_->rules) {
        addProperty(CICalendarProperty(RRULE, rule));
    }
    for (const CICalendarDateTime& date : recurrenceSet_->dates) {
        addProperty(CICalendarProperty(RDATE, std::vector<CICalendarDateTime>{date}));
    }
    return true;
}

bool CICalendarComponentRecur::isRecurring() const {
    return recurrenceSet_ && recurrenceSet_->hasRecurrence();
}

void CICalendarComponentRecur::clearRecurrenceCaches() {
    if (recurrenceSet_) {
        recurrenceSet_->clearCaches();
    }
}

bool CICalendarComponentRecur::isInPeriod(const CICalendarPeriod& period) {
    // Whether the expansion was complete is dropped here.
    bool whole = true;
    return occursIn(period, whole);
}

bool CICalendarComponentRecur::occursIn(const CICalendarPeriod& period, bool& whole) {
    if (isRecurring()) {
        std::vector<CICalendarDateTime> dates;
        // expand's result goes to `whole`; the component occurs when any date came back.
        whole = recurrenceSet_->expand(start_, period, dates);
        return !dates.empty();
    }
    // A non-recurring component occurs when its span overlaps the period, as judged by
    // detail::after on its end and detail::before on its start.
    return after(end_, period.start) && before(start_, period.end);
}

bool CICalendarComponentRecur::expandPeriod(const CICalendarPeriod& period, Instances& list) {
    ExpansionBudget::Scope scope("CICalendarComponentRecur::expandPeriod()");
    ExpansionBudget& budget = scope.budget();
    bool whole = true;
    // Non-recurring components and overrides give at most one instance; an override is placed at
    // its RECURRENCE-ID so initInstance maps it back to its own times.
    if (!isRecurring() || hasRecurrenceId_) {
        if (!occursIn(period, whole)) {
            return whole;
        }
        // An instance no rule gave: charged here.
        if (!budget.keep()) {
            // The cut falls at the later of the component's start and the period start.
            budget.cutAt(before(start_, period.start) ? period.start : start_);
            return false;
        }
        if (hasRecurrenceId_) {
            appendInstance(this, recurrenceId_, list);
        } else {
            list.push_back(std::make_shared<CICalendarComponentExpanded>(this));
        }
        return whole;
    }

    std::vector<CICalendarDateTime> dates;
    whole = recurrenceSet_->expand(start_, period, dates);

    std::vector<CICalendarDateTime> recurrenceIds;
    std::vector<CICalendarComponentRecur*> overrides;
    // When no calendar is found for the reference, no ids or overrides are known and every date
    // stays the master's.
    if (CICalendar* calendar = CICalendar::getCalendar(getCalendarRef())) {
        calendar->getRecurrenceIds(getType(), getUID(), recurrenceIds);
        if (!recurrenceIds.empty()) {
            calendar->getOverrides(getType(), getUID(), overrides);
        }
    }
    if (recurrenceIds.empty()) {
        for (const CICalendarDateTime& date : dates) {
            appendInstance(this, date, list);
        }
        return whole;
    }

    // The dates an override stands in for are its own instances.
    detail::EqualDateTimes replaced;
    for (const CICalendarDateTime& id : recurrenceIds) {
        replaced.add(id);
    }
    // Removes dates equal to any recorded id, including ids whose override is no longer stored.
    dates.erase(std::remove_if(dates.begin(), dates.end(),
                               [&replaced](const CICalendarDateTime& date) {
                                   return replaced.contains(date);
                               }),
                dates.end());

    detail::RangeOverrides prior(budget);
    detail::RangeOverrides future(budget);
    for (CICalendarComponentRecur* override : overrides) {
        if (override->rangeThisAndPrior_) {
            // Range overrides are registered by their own start, not by their RECURRENCE-ID.
            prior.add(override, override->start_);
        }
        if (override->rangeThisAndFuture_) {
            future.add(override, override->start_);
        }
    }
    // A failed sort stops expansion and cuts at the first remaining date, if there is one.
    if (!prior.sort() || !future.sort()) {
        if (!dates.empty()) {
            budget.cutAt(dates.front());
        }
        return false;
    }
    for (const CICalendarDateTime& date : dates) {
        // A THISANDFUTURE override wins over a THISANDPRIOR one.
        CICalendarComponentRecur* owner = this;
        // `owner` starts as this master and each lookup may replace it, the THISANDFUTURE one
        // running second; a failed lookup stops expansion with the cut at the current date.
        if (!prior.lastStartingAfter(date, owner) || !future.lastStartingBefore(date, owner)) {
            budget.cutAt(date);
            return false;
        }
        appendInstance(owner, date, list);
    }
    return whole;
}

bool CICalendarComponentRecur::lessByStart(const CICalendarComponentRecur* a,
                                           const CICalendarComponentRecur* b) {
    // Compares cached starts, so the order reflects the last finalise or setter call.
    return detail::startsBefore(a->start_, b->start_);
}

bool CICalendarComponentRecur::lessForDisplay(const CICalendarComponentRecur* a,
                                              const CICalendarComponentRecur* b) {
    return detail::displaysBefore(a->start_, a->end_, a->stamp_, b->start_, b->end_, b->stamp_);
}

}  // namespace iCal
