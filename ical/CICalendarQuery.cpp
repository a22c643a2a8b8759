// The calendar's queries: event instances, to-dos and busy time.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

#include "ical/CICalendar.h"
#include "ical/CICalendarClock.h"
#include "ical/CICalendarComponentExpanded.h"
#include "ical/CICalendarComponentRecur.h"
#include "ical/CICalendarProperty.h"
#include "ical/CICalendarVEvent.h"
#include "ical/CICalendarVFreeBusy.h"
#include "ical/CICalendarVToDo.h"
#include "ical/ExpansionBudget.h"
#include "ical/detail/InstanceOrder.h"

namespace iCal {

namespace {

using Instances = std::vector<std::shared_ptr<CICalendarComponentExpanded>>;

// Names written by fillFreeBusy: the property holding each busy period, the parameter naming its
// kind, and the kind given to time a cut answer leaves uncovered.
const char* const FREEBUSY = "FREEBUSY";
const char* const FBTYPE = "FBTYPE";
const char* const BUSY_UNAVAILABLE_TEXT = "BUSY-UNAVAILABLE";

// The range with its end brought within the query limit.
CICalendarPeriod boundedRange(const CICalendarPeriod& range) {
    // The limit is the start moved forward by MAX_QUERY_DAYS days; an end at or before it keeps
    // the range whole, a later end is replaced by the limit, and the start never moves.
    CICalendarDateTime limit = range.start;
    limit.offsetBy(CICalendarDateTime::OFFSET_DAYS, CICalendar::MAX_QUERY_DAYS);
    if (range.end.compare(limit) <= 0) {
        return range;
    }
    return CICalendarPeriod(range.start, limit);
}

// Only a TRANSP whose text is exactly TRANSPARENT counts; a missing property or any other text
// leaves the event opaque, so it is counted as busy.
bool isTransparent(CICalendarComponentRecur& component) {
    std::string transparency;
    return component.loadText("TRANSP", transparency) && transparency == "TRANSPARENT";
}

// An event of a query: from `from` on, the dates of its series have not been expanded yet
// (or, once the query is cut, at all).
struct CutEvent {
    CICalendarComponentRecur* event;
    // Starts at the bounded range's start and only moves later, when a round ends with the share's
    // cut moment beyond it.
    CICalendarDateTime from;
};

// A series resumes where its cut left it; anything else gives one instance or none, so
// it is asked again for the whole range.
bool resumes(const CICalendarComponentRecur& event) {
    return event.isRecurring() && !event.hasRecurrenceId();
}

// `t` moved `seconds` earlier, in UTC.
CICalendarDateTime earlierBy(const CICalendarDateTime& t, int64_t seconds) {
    // Works in UTC with dateOnly cleared, so a date-only moment becomes a timed one; offsetBy
    // takes 32-bit seconds, so 5,000,000,000 seconds go as 2,147,483,647 twice and then
    // 705,032,706.
    CICalendarTimezone utc;
    utc.utc = true;
    utc.tzid.clear();
    CICalendarDateTime moved = t.toTimezone(utc);
    moved.timezone = utc;
    moved.dateOnly = false;
    while (seconds > 0) {
        const int64_t part = std::min<int64_t>(seconds, INT32_MAX);
        moved.offsetBy(CICalendarDateTime::OFFSET_SECONDS, -static_cast<int32_t>(part));
        seconds -= part;
    }
    return moved;
}

// The earliest start an instance missing from a cut event can have: where its dates were
// cut, moved by the farthest an override of a range moves its dates back; the range's
// start at the earliest.
CICalendarDateTime missingFrom(CICalendar& calendar, const CutEvent& cut,
                               const CICalendarPeriod& range) {
    // Only overrides with a THISANDFUTURE or THISANDPRIOR range are looked at, and only those
    // whose RECURRENCE-ID lies after their own start raise it, since it starts at 0; the time-key
    // difference is handed to earlierBy as seconds.
    int64_t back = 0;
    if (resumes(*cut.event)) {
        std::vector<CICalendarComponentRecur*> overrides;
        calendar.getOverrides(CICalendar::VEVENT_STORE, cut.event->getUID(), overrides);
        for (const CICalendarComponentRecur* override : overrides) {
            if (override->isRangeThisAndFuture() || override->isRangeThisAndPrior()) {
                back = std::max(back, detail::timeKey(override->getRecurrenceId()) -
                                          detail::timeKey(override->getStart()));
            }
        }
    }
    // An event that does not resume may be missing entirely, so its own start counts; a resuming
    // series counts from where it was cut, moved back when an override could pull a later date
    // earlier.
    const CICalendarDateTime moment = !resumes(*cut.event) ? cut.event->getStart()
                                      : back > 0           ? earlierBy(cut.from, back)
                                                           : cut.from;
    return detail::timeKey(moment) < detail::timeKey(range.start) ? range.start : moment;
}

}  // namespace

// Expands every recurring event in budget rounds and sorts what was gathered; when some stay cut,
// the cut moment is the earliest start a missing instance could have, and the list is complete
// only before it.
bool CICalendar::getEventInstances(const CICalendarPeriod& range, Instances& list, bool allDayFirst,
                                   CICalendarDateTime* cutMoment) {
    ExpansionBudget::Scope scope("CICalendar::getEventInstances()");
    ExpansionBudget& budget = scope.budget();
    const CICalendarPeriod bounded = boundedRange(range);
    std::vector<CutEvent> events;
    for (const auto& entry : vEvents_.getComponents()) {
        if (auto* event = dynamic_cast<CICalendarComponentRecur*>(entry.second.get())) {
            events.push_back(CutEvent{event, bounded.start});
        }
    }
    // Every event gets a share; those cut share what is left, each going on from its cut.
    const auto turn = [&events, &bounded, &list](std::size_t piece, int round,
                                                 ExpansionBudget& share) {
        CutEvent& part = events[piece];
        if (round > 0 && resumes(*part.event)) {
            // Its rules' caches would run again from where the first round began.
            part.event->clearRecurrenceCaches();
        }
        // Asks only for the part from `from` on, so a resumed series is not asked again for the
        // span an earlier round covered.
        const bool whole = part.event->expandPeriod(CICalendarPeriod(part.from, bounded.end), list);
        if (whole && !share.isCut()) {
            return ExpansionBudget::Turn::WHOLE;
        }
        // Progress counts only when the share was cut later than where this event began this
        // round; a share cut at or before that point leaves the event STUCK.
        if (resumes(*part.event) && share.hasCutMoment() &&
            detail::timeKey(part.from) < detail::timeKey(share.getCutMoment())) {
            part.from = share.getCutMoment();
            return ExpansionBudget::Turn::MOVED_ON;
        }
        return ExpansionBudget::Turn::STUCK;
    };
    // Holds the indices into events of those still cut after the rounds; empty means every event
    // was expanded over the whole bounded range.
    const std::vector<std::size_t> pending = budget.shareInRounds(events.size(), turn);
    if (!list.empty()) {
        std::sort(list.begin(), list.end(),
                  allDayFirst ? &CICalendarComponentExpanded::sortAllDayFirst
                              : &CICalendarComponentExpanded::sortByStart);
    }
    if (pending.empty()) {
        return true;
    }
    // The answer is complete before the earliest moment any pending event could still add an
    // instance; that minimum over all pending events becomes the cut.
    CICalendarDateTime earliest = missingFrom(*this, events[pending.front()], bounded);
    for (auto piece = std::next(pending.begin()); piece != pending.end(); ++piece) {
        const CICalendarDateTime moment = missingFrom(*this, events[*piece], bounded);
        if (detail::timeKey(moment) < detail::timeKey(earliest)) {
            earliest = moment;
        }
    }
    // Records the cut on the budget of the enclosing scope and, when asked, hands the same moment
    // to the caller.
    budget.cutAt(earliest);
    if (cutMoment != nullptr) {
        *cutMoment = earliest;
    }
    return false;
}

// Yesterday is now in UTC one day back, normalized so day 0 rolls into the previous month's last
// day; completed to-dos are kept only when completed since then.
void CICalendar::getToDos(bool onlyOpen, bool allDates, const CICalendarDateTime& upTo,
                          Instances& list) {
    CICalendarDateTime yesterday = CICalendarClock::nowUtc();
    yesterday.day -= 1;
    yesterday.normalize();
    const CICalendarDateTime today = CICalendarClock::today();
    for (const auto& entry : vToDos_.getComponents()) {
        auto* todo = dynamic_cast<CICalendarVToDo*>(entry.second.get());
        if (todo == nullptr) {
            continue;
        }
        if (onlyOpen) {
            if (todo->getStatus() == CICalendarVToDo::STATUS_CANCELLED) {
                continue;
            }
            // A completed to-do without a COMPLETED time is always dropped here.
            if (todo->getStatus() == CICalendarVToDo::STATUS_COMPLETED &&
                !(todo->hasCompleted() && todo->getCompleted().compare(yesterday) >= 0)) {
                continue;
            }
        }
        if (!allDates) {
            // A to-do with no end is taken as due today, so it is kept whenever today is not after
            // upTo.
            const CICalendarDateTime& when = todo->hasEnd() ? todo->getEnd() : today;
            if (when.compare(upTo) > 0) {
                continue;
            }
        }
        list.push_back(std::make_shared<CICalendarComponentExpanded>(todo));
    }
}

// Busy entries come from opaque, timed event instances, one BUSY-UNAVAILABLE span for the cut-off
// time and the overlapping VFREEBUSY components, then are normalized together; false when the
// event expansion was cut.
bool CICalendar::getFreeBusy(const CICalendarPeriod& range, CICalendarBusyList& list) {
    ExpansionBudget::Scope scope("CICalendar::getFreeBusy()");
    Instances instances;
    CICalendarDateTime missing;
    const bool whole = getEventInstances(range, instances, true, &missing);
    for (const auto& instance : instances) {
        CICalendarComponentRecur* owner = instance->getOwner();
        if (instance->isAllDay() || isTransparent(*owner)) {
            continue;
        }
        const auto* event = dynamic_cast<const CICalendarVEvent*>(owner);
        // An owner that is not a VEVENT counts as having no status and so as BUSY; statuses other
        // than none, confirmed and tentative give type 0 and no entry.
        const int status = event == nullptr ? CICalendarVEvent::STATUS_NONE : event->getStatus();
        int type = 0;
        if (status == CICalendarVEvent::STATUS_NONE ||
            status == CICalendarVEvent::STATUS_CONFIRMED) {
            type = CICalendarBusyEntry::BUSY;
        } else if (status == CICalendarVEvent::STATUS_TENTATIVE) {
            type = CICalendarBusyEntry::BUSY_TENTATIVE;
        }
        if (type != 0) {
            list.push_back(CICalendarBusyEntry{
                type, CICalendarPeriod(instance->getInstanceStart(), instance->getInstanceEnd())});
        }
    }
    if (!whole) {
        // Time the cut answer does not cover is never free.
        list.push_back(CICalendarBusyEntry{CICalendarBusyEntry::BUSY_UNAVAILABLE,
                                           CICalendarPeriod(missing, range.end)});
    }
    std::vector<CICalendarVFreeBusy*> components;
    getVFreeBusyComponents(range, components);
    for (CICalendarVFreeBusy* component : components) {
        component->getBusyListInRange(range, list);
    }
    normalizeBusyList(list);
    return whole;
}

// Writes merged busy periods as FREEBUSY properties without looking at status; merging needs the
// instances in order of start, and a start equal to the open period's end joins it: 9-10, 10-11
// and 12-13 give 9-11 and 12-13.
bool CICalendar::fillFreeBusy(const CICalendarPeriod& range, CICalendarComponent& component) {
    ExpansionBudget::Scope scope("CICalendar::fillFreeBusy()");
    Instances instances;
    CICalendarDateTime missing;
    const bool whole = getEventInstances(range, instances, true, &missing);
    bool open = false;
    CICalendarDateTime start;
    CICalendarDateTime end;
    const auto addBusy = [&component, &start, &end]() {
        component.addProperty(CICalendarProperty(FREEBUSY, CICalendarPeriod(start, end)));
    };
    for (const auto& instance : instances) {
        if (instance->isAllDay() || isTransparent(*instance->getOwner())) {
            continue;
        }
        if (!open) {
            open = true;
            start = instance->getInstanceStart();
            end = instance->getInstanceEnd();
            continue;
        }
        if (instance->getInstanceStart().compare(end) > 0) {
            addBusy();
            start = instance->getInstanceStart();
            end = instance->getInstanceEnd();
        }
        if (instance->getInstanceEnd().compare(end) > 0) {
            end = instance->getInstanceEnd();
        }
    }
    if (open) {
        addBusy();
    }
    if (!whole) {
        // Time the cut answer does not cover is never offered as free.
        CICalendarProperty unavailable(FREEBUSY, CICalendarPeriod(missing, range.end));
        unavailable.addAttribute(CICalendarAttribute(FBTYPE, BUSY_UNAVAILABLE_TEXT));
        component.addProperty(unavailable);
    }
    return whole;
}

// Every VFREEBUSY's busy list, appended to `list` and normalized with whatever it already held.
void CICalendar::getVFreeBusyList(CICalendarBusyList& list) {
    for (const auto& entry : vFreeBusys_.getComponents()) {
        if (auto* component = dynamic_cast<CICalendarVFreeBusy*>(entry.second.get())) {
            component->getBusyList(list);
        }
    }
    normalizeBusyList(list);
}

void CICalendar::getVFreeBusyComponents(const CICalendarPeriod& range,
                                        std::vector<CICalendarVFreeBusy*>& list) {
    for (const auto& entry : vFreeBusys_.getComponents()) {
        if (auto* component = dynamic_cast<CICalendarVFreeBusy*>(entry.second.get())) {
            component->addIfOverlapping(range, list);
        }
    }
}

}  // namespace iCal
