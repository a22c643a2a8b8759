/*
 * Places one instance of a recurring component from its owner's start and end, and provides the
 * comparisons that order instance lists. The one-argument constructor takes the owner's own times.
 * The two-argument one places a recurring instance at a given start, shifting it when the owner is
 * an override. The owner's times are read only when initInstance runs, so later changes to the
 * owner are not seen until it runs again. The sort functions hand the instance times and the
 * owner's DTSTAMP to helpers in detail.
 */
#include "ical/CICalendarComponentExpanded.h"

#include "ical/CICalendarClock.h"
#include "ical/CICalendarComponentRecur.h"
#include "ical/detail/InstanceOrder.h"

namespace iCal {

CICalendarComponentExpanded::CICalendarComponentExpanded(CICalendarComponentRecur* owner)
    : owner_(owner), recurring_(false) {
    initInstance();
}

CICalendarComponentExpanded::CICalendarComponentExpanded(CICalendarComponentRecur* owner,
                                                         const CICalendarDateTime& instanceStart)
    : owner_(owner), recurring_(false) {
    initInstance(instanceStart);
}

CICalendarComponentExpanded::~CICalendarComponentExpanded() = default;

void CICalendarComponentExpanded::initInstance() {
    instanceStart_ = owner_->getStart();
    instanceEnd_ = owner_->getEnd();
    recurring_ = false;
}

void CICalendarComponentExpanded::initInstance(const CICalendarDateTime& instanceStart) {
    // Every instance keeps the owner's length: an owner from 10:00 to 11:30 placed at 14:00 ends
    // at 15:30.
    const CICalendarDuration length = owner_->getEnd() - owner_->getStart();
    if (!owner_->hasRecurrenceId()) {
        instanceStart_ = instanceStart;
        instanceEnd_ = instanceStart + length;
    } else if (instanceStart.compare(owner_->getRecurrenceId()) == 0) {
        instanceStart_ = owner_->getStart();
        instanceEnd_ = owner_->getEnd();
    } else {
        // Shifted by the override's offset from its RECURRENCE-ID: an override moved from 09:00 to
        // 10:00, placed at 09:00 on another date, starts at 10:00 there.
        instanceStart_ = instanceStart + (owner_->getStart() - owner_->getRecurrenceId());
        instanceEnd_ = instanceStart_ + length;
    }
    recurring_ = true;
}

bool CICalendarComponentExpanded::isNow() const {
    const CICalendarDateTime now = CICalendarClock::nowUtc();
    // An instance whose start equals its end is never current, since both bounds cannot hold at
    // once.
    return instanceStart_.compare(now) <= 0 && instanceEnd_.compare(now) > 0;
}

bool CICalendarComponentExpanded::sortByStart(
    const std::shared_ptr<CICalendarComponentExpanded>& a,
    const std::shared_ptr<CICalendarComponentExpanded>& b) {
    return detail::startsBefore(a->instanceStart_, b->instanceStart_);
}

bool CICalendarComponentExpanded::sortAllDayFirst(
    const std::shared_ptr<CICalendarComponentExpanded>& a,
    const std::shared_ptr<CICalendarComponentExpanded>& b) {
    return detail::displaysBefore(a->instanceStart_, a->instanceEnd_, a->owner_->getStamp(),
                                  b->instanceStart_, b->instanceEnd_, b->owner_->getStamp());
}

}  // namespace iCal
