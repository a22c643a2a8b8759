/*
 * Implements the free-busy component: its start and end, taken from DTSTART with DTEND or
 * DURATION, and the busy periods listed in its FREEBUSY properties. The busy list is built from
 * the properties on the first query and cached under busyComputed_; clearBusyList and copyTiming
 * drop the cache, and a copy starts without it. normalizeBusyList turns any busy list into entries
 * that do not overlap, where the entry with the greater busy-type code keeps contested time. The
 * timing setters rewrite the DTSTART, DTEND and DURATION properties together with the fields.
 */
#include "ical/CICalendarVFreeBusy.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "ical/CICalendarClock.h"
#include "ical/CICalendarMultiValue.h"
#include "ical/CICalendarPeriodValue.h"
#include "ical/CICalendarValue.h"
#include "ical/detail/PropertyNames.h"
#include "ical/detail/Timing.h"

namespace iCal {

namespace {

using detail::DTEND;
using detail::DTSTART;
using detail::DURATION;

// Orders by start, then by end; entries with equal start and end are equivalent whatever their
// type, so their relative order after std::sort is unspecified.
bool lessByPeriod(const CICalendarBusyEntry& a, const CICalendarBusyEntry& b) {
    const int byStart = a.period.start.compare(b.period.start);
    if (byStart != 0) {
        return byStart < 0;
    }
    return a.period.end.compare(b.period.end) < 0;
}

// A missing FBTYPE counts as BUSY; the word is upper-cased first, so matching ignores case, and
// any other word gives 0, which buildBusyList skips.
int busyTypeOf(const CICalendarProperty& property) {
    if (!property.hasAttribute("FBTYPE")) {
        return CICalendarBusyEntry::BUSY;
    }
    std::string word = property.getAttributeValue("FBTYPE");
    for (char& c : word) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (word == "BUSY") {
        return CICalendarBusyEntry::BUSY;
    }
    if (word == "BUSY-UNAVAILABLE") {
        return CICalendarBusyEntry::BUSY_UNAVAILABLE;
    }
    if (word == "BUSY-TENTATIVE") {
        return CICalendarBusyEntry::BUSY_TENTATIVE;
    }
    return 0;
}

}  // namespace

// Rewrites the list into non-overlapping entries in start order: same-type overlaps are joined,
// and where types differ the lower-coded entry loses the overlapped part. Touching entries (one
// ends where the next starts) stay separate, same type or not.
void normalizeBusyList(CICalendarBusyList& list) {
    // An entry that ends before it starts covers no time; walked with the others, the
    // remainder cut after it would sort before it again and again.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](const CICalendarBusyEntry& entry) {
                                  return entry.period.end.compare(entry.period.start) < 0;
                              }),
               list.end());
    if (list.empty()) {
        return;
    }
    std::sort(list.begin(), list.end(), lessByPeriod);
    // The entry at hand; those before it are settled, those after it wait in order (an
    // entry put back goes after the equal ones already waiting).
    CICalendarBusyEntry p = list.front();
    std::multiset<CICalendarBusyEntry,
                  bool (*)(const CICalendarBusyEntry&, const CICalendarBusyEntry&)>
        waiting(lessByPeriod);
    // The hint at end() fits because the list is already sorted, so each insert lands after the
    // ones before it.
    for (auto it = list.begin() + 1; it != list.end(); ++it) {
        waiting.insert(waiting.end(), *it);
    }
    CICalendarBusyList settled;
    while (!waiting.empty()) {
        const auto first = waiting.begin();
        CICalendarBusyEntry q = *first;
        // q is the earliest waiting entry; with no overlap between p and q, p is final and q
        // becomes the entry at hand.
        if (p.period.start.compare(q.period.end) >= 0 ||
            p.period.end.compare(q.period.start) <= 0) {
            settled.push_back(p);
            p = q;
            waiting.erase(first);
            continue;
        }
        // Same type: p is stretched to q's end, and a q lying inside p just vanishes. Example:
        // BUSY 9 to 11 and BUSY 10 to 12 become BUSY 9 to 12.
        if (p.busyType == q.busyType) {
            if (q.period.end.compare(p.period.end) > 0) {
                p.period = CICalendarPeriod(p.period.start, q.period.end);
            }
            waiting.erase(first);
        } else if (p.busyType > q.busyType) {
            waiting.erase(first);
            if (q.period.end.compare(p.period.end) > 0) {
                q.period = CICalendarPeriod(p.period.end, q.period.end);
                waiting.insert(q);
            }
        } else {
            // q outranks p. If q starts no later than p, q takes p's place; otherwise p is cut to
            // end where q starts and q, still waiting, comes next. Either way p's tail past q's
            // end waits again. Example: p code 1 from 9 to 12, q code 2 from 10 to 11 give 9 to
            // 10, 10 to 11, then a code-1 tail 11 to 12.
            const CICalendarBusyEntry before = p;
            if (q.period.start.compare(before.period.start) <= 0) {
                p.busyType = q.busyType;
                p.period = q.period;
                waiting.erase(first);
                if (before.period.end.compare(q.period.end) > 0) {
                    waiting.insert(CICalendarBusyEntry{
                        before.busyType, CICalendarPeriod(q.period.end, before.period.end)});
                }
            } else {
                p.period = CICalendarPeriod(before.period.start, q.period.start);
                if (before.period.end.compare(q.period.end) > 0) {
                    waiting.insert(CICalendarBusyEntry{
                        before.busyType, CICalendarPeriod(q.period.end, before.period.end)});
                }
            }
        }
    }
    // The last entry at hand has no follower to settle it.
    settled.push_back(p);
    list.swap(settled);
}

CICalendarVFreeBusy::CICalendarVFreeBusy(unsigned long calendarRef)
    : CICalendarComponent(calendarRef),
      hasStart_(false),
      hasEnd_(false),
      endFromDuration_(false),
      busyComputed_(false) {}

// The cached busy list is not copied; busyComputed_ false makes the copy build its own on first
// use.
CICalendarVFreeBusy::CICalendarVFreeBusy(const CICalendarVFreeBusy& other)
    : CICalendarComponent(other),
      start_(other.start_),
      hasStart_(other.hasStart_),
      end_(other.end_),
      hasEnd_(other.hasEnd_),
      endFromDuration_(other.endFromDuration_),
      busyComputed_(false) {}

CICalendarVFreeBusy::~CICalendarVFreeBusy() = default;

std::unique_ptr<CICalendarComponent> CICalendarVFreeBusy::create(const unsigned long& calendarRef) {
    return std::make_unique<CICalendarVFreeBusy>(calendarRef);
}

// DTEND wins over DURATION; with neither, the end equals the start. A DURATION is added to start_,
// whichever value it holds.
void CICalendarVFreeBusy::finalise() {
    CICalendarComponent::finalise();
    hasStart_ = loadDateTime(DTSTART, start_);
    CICalendarDuration duration;
    if (loadDateTime(DTEND, end_)) {
        hasEnd_ = true;
        endFromDuration_ = false;
    } else if (loadDuration(DURATION, duration)) {
        end_ = start_ + duration;
        endFromDuration_ = true;
    } else {
        end_ = start_;
    }
    fixEndBeforeStart();
}

std::unique_ptr<CICalendarComponent> CICalendarVFreeBusy::clone() const {
    return std::make_unique<CICalendarVFreeBusy>(*this);
}

int CICalendarVFreeBusy::getType() const {
    return VFREEBUSY;
}

const std::string& CICalendarVFreeBusy::getBeginDelimiter() const {
    static const std::string text = "BEGIN:VFREEBUSY";
    return text;
}

const std::string& CICalendarVFreeBusy::getEndDelimiter() const {
    static const std::string text = "END:VFREEBUSY";
    return text;
}

const std::string& CICalendarVFreeBusy::getMimeComponentName() const {
    static const std::string text = "vfreebusy";
    return text;
}

// Applies only with a start and an end at or before it; detail::correctEnd is told whether the end
// came from a duration.
void CICalendarVFreeBusy::fixEndBeforeStart() {
    if (hasStart_ && end_.compare(start_) <= 0) {
        detail::correctEnd(start_, end_, endFromDuration_);
    }
}

// Clearing all three lets each setter leave a single, consistent set of timing properties.
void CICalendarVFreeBusy::removeTimingProperties() {
    removeProperties(DTSTART);
    removeProperties(DTEND);
    removeProperties(DURATION);
}

// Copies the fields only, no properties, and drops the cached busy list.
void CICalendarVFreeBusy::copyTiming(const CICalendarVFreeBusy& other) {
    start_ = other.start_;
    hasStart_ = other.hasStart_;
    end_ = other.end_;
    hasEnd_ = other.hasEnd_;
    endFromDuration_ = other.endFromDuration_;
    clearBusyList();
}

void CICalendarVFreeBusy::setStartDuration(const CICalendarDateTime& start,
                                           const CICalendarDuration& duration) {
    hasStart_ = true;
    hasEnd_ = false;
    start_ = start;
    end_ = start + duration;
    endFromDuration_ = true;
    removeTimingProperties();
    addProperty(CICalendarProperty(DTSTART, start));
    // DTSTART is always written; detail::writesDuration decides whether DURATION is.
    if (detail::writesDuration(start, duration)) {
        addProperty(CICalendarProperty(DURATION, duration));
    }
}

void CICalendarVFreeBusy::setStartEnd(const CICalendarDateTime& start,
                                      const CICalendarDateTime& end) {
    hasStart_ = true;
    hasEnd_ = true;
    start_ = start;
    end_ = end;
    endFromDuration_ = false;
    fixEndBeforeStart();
    removeTimingProperties();
    addProperty(CICalendarProperty(DTSTART, start));
    // A date-only start ending on the day after its date writes no DTEND; normalize carries the
    // day over month and year ends.
    CICalendarDateTime nextDay = start;
    nextDay.day += 1;
    nextDay.normalize();
    if (!(start.dateOnly && end.compare(nextDay) == 0)) {
        addProperty(CICalendarProperty(DTEND, end));
    }
}

void CICalendarVFreeBusy::clearTiming() {
    hasStart_ = false;
    hasEnd_ = false;
    endFromDuration_ = false;
    start_ = CICalendarClock::today(start_.timezone);
    end_ = CICalendarClock::today(end_.timezone);
    removeTimingProperties();
}

// Each FREEBUSY with a known type and a period multi-value adds its period elements, while
// earliest and latest track their overall span. With no entries, busyList_ stays null, yet the
// list counts as built until clearBusyList.
void CICalendarVFreeBusy::buildBusyList() {
    busyList_.reset();
    auto list = std::make_unique<CICalendarBusyList>();
    CICalendarDateTime earliest;
    CICalendarDateTime latest;
    const auto range = getProperties().equal_range("FREEBUSY");
    for (auto it = range.first; it != range.second; ++it) {
        const int type = busyTypeOf(it->second);
        const CICalendarMultiValue* values = it->second.getMultiValue();
        if (type == 0 || values == nullptr || values->getElementType() != CICalendarValue::PERIOD) {
            continue;
        }
        for (const auto& element : values->getElements()) {
            const auto* period = dynamic_cast<const CICalendarPeriodValue*>(element.get());
            if (period == nullptr) {
                continue;
            }
            list->push_back(CICalendarBusyEntry{type, period->period});
            if (list->size() == 1) {
                earliest = period->period.start;
                latest = period->period.end;
            } else {
                if (period->period.start.compare(earliest) < 0) {
                    earliest = period->period.start;
                }
                if (period->period.end.compare(latest) > 0) {
                    latest = period->period.end;
                }
            }
        }
    }
    if (!list->empty()) {
        // Only sorted: overlapping entries remain as listed.
        std::sort(list->begin(), list->end(), lessByPeriod);
        busyList_ = std::move(list);
        // The component's own start and end bound the busy span where present; otherwise the span
        // of the entries is used.
        busyPeriod_ = CICalendarPeriod(hasStart_ ? start_ : earliest, hasEnd_ ? end_ : latest);
    }
    busyComputed_ = true;
}

void CICalendarVFreeBusy::clearBusyList() {
    busyList_.reset();
    busyComputed_ = false;
}

void CICalendarVFreeBusy::getBusyList(CICalendarBusyList& list) {
    if (!busyComputed_) {
        buildBusyList();
    }
    if (busyList_) {
        list.insert(list.end(), busyList_->begin(), busyList_->end());
    }
}

// True only with busy entries whose span strictly overlaps `range`; a range merely touching the
// span does not meet it.
bool CICalendarVFreeBusy::meets(const CICalendarPeriod& range) {
    if (!busyComputed_) {
        buildBusyList();
    }
    return busyList_ && range.start.compare(busyPeriod_.end) < 0 &&
           range.end.compare(busyPeriod_.start) > 0;
}

void CICalendarVFreeBusy::getBusyListInRange(const CICalendarPeriod& range,
                                             CICalendarBusyList& list) {
    // Appends the whole busy list, not just the entries inside `range`; meets has made sure
    // busyList_ is non-null.
    if (meets(range)) {
        list.insert(list.end(), busyList_->begin(), busyList_->end());
    }
}

void CICalendarVFreeBusy::addIfOverlapping(const CICalendarPeriod& range,
                                           std::vector<CICalendarVFreeBusy*>& list) {
    // Adds a plain pointer to this component; the list owns nothing.
    if (meets(range)) {
        list.push_back(this);
    }
}

}  // namespace iCal
