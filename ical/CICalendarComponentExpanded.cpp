#include "ical/CICalendarComponentExpanded.h"

#include "ical/CICalendarClock.h"
#include "ical/CICalendarComponentRecur.h"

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
    const CICalendarDuration length = owner_->getEnd() - owner_->getStart();
    if (!owner_->hasRecurrenceId()) {
        instanceStart_ = instanceStart;
        instanceEnd_ = instanceStart + length;
    } else if (instanceStart.compare(owner_->getRecurrenceId()) == 0) {
        instanceStart_ = owner_->getStart();
        instanceEnd_ = owner_->getEnd();
    } else {
        instanceStart_ = instanceStart + (owner_->getStart() - owner_->getRecurrenceId());
        instanceEnd_ = instanceStart_ + length;
    }
    recurring_ = true;
}

bool CICalendarComponentExpanded::isNow() const {
    const CICalendarDateTime now = CICalendarClock::nowUtc();
    return instanceStart_.compare(now) <= 0 && instanceEnd_.compare(now) > 0;
}

bool CICalendarComponentExpanded::sortByStart(
    const std::shared_ptr<CICalendarComponentExpanded>& a,
    const std::shared_ptr<CICalendarComponentExpanded>& b) {
    const int order = a->instanceStart_.compare(b->instanceStart_);
    if (order != 0) {
        return order < 0;
    }
    return a->isAllDay() && !b->isAllDay();
}

bool CICalendarComponentExpanded::sortAllDayFirst(
    const std::shared_ptr<CICalendarComponentExpanded>& a,
    const std::shared_ptr<CICalendarComponentExpanded>& b) {
    if (a->isAllDay()) {
        return !b->isAllDay() || a->instanceStart_.compare(b->instanceStart_) < 0;
    }
    if (b->isAllDay()) {
        return false;
    }
    const int starts = a->instanceStart_.compare(b->instanceStart_);
    if (starts != 0) {
        return starts < 0;
    }
    const int ends = a->instanceEnd_.compare(b->instanceEnd_);
    if (ends != 0) {
        return ends > 0;
    }
    return a->owner_->getStamp().compare(b->owner_->getStamp()) < 0;
}

}  // namespace iCal
