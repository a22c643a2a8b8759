// The calendar's queries: event instances, to-dos and busy time.
#include <algorithm>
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

namespace iCal {

namespace {

using Instances = std::vector<std::shared_ptr<CICalendarComponentExpanded>>;

// The range with its end brought within the query limit.
CICalendarPeriod boundedRange(const CICalendarPeriod& range) {
    CICalendarDateTime limit = range.start;
    limit.offsetBy(CICalendarDateTime::OFFSET_DAYS, CICalendar::MAX_QUERY_DAYS);
    if (range.end.compare(limit) <= 0) {
        return range;
    }
    return CICalendarPeriod(range.start, limit);
}

bool isTransparent(CICalendarComponentRecur& component) {
    std::string transparency;
    return component.loadText("TRANSP", transparency) && transparency == "TRANSPARENT";
}

}  // namespace

bool CICalendar::getEventInstances(const CICalendarPeriod& range, Instances& list,
                                   bool allDayFirst) {
    ExpansionBudget::Scope scope("CICalendar::getEventInstances()");
    const CICalendarPeriod bounded = boundedRange(range);
    bool whole = true;
    for (const auto& entry : vEvents_.getComponents()) {
        if (auto* event = dynamic_cast<CICalendarComponentRecur*>(entry.second.get())) {
            whole = event->expandPeriod(bounded, list) && whole;
        }
    }
    if (!list.empty()) {
        std::sort(list.begin(), list.end(),
                  allDayFirst ? &CICalendarComponentExpanded::sortAllDayFirst
                              : &CICalendarComponentExpanded::sortByStart);
    }
    return whole && !scope.budget().isCut();
}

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
            if (todo->getStatus() == CICalendarVToDo::STATUS_COMPLETED &&
                !(todo->hasCompleted() && todo->getCompleted().compare(yesterday) >= 0)) {
                continue;
            }
        }
        if (!allDates) {
            const CICalendarDateTime& when = todo->hasEnd() ? todo->getEnd() : today;
            if (when.compare(upTo) > 0) {
                continue;
            }
        }
        list.push_back(std::make_shared<CICalendarComponentExpanded>(todo));
    }
}

bool CICalendar::getFreeBusy(const CICalendarPeriod& range, CICalendarBusyList& list) {
    ExpansionBudget::Scope scope("CICalendar::getFreeBusy()");
    Instances instances;
    const bool whole = getEventInstances(range, instances, true);
    for (const auto& instance : instances) {
        CICalendarComponentRecur* owner = instance->getOwner();
        if (instance->isAllDay() || isTransparent(*owner)) {
            continue;
        }
        const auto* event = dynamic_cast<const CICalendarVEvent*>(owner);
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
    std::vector<CICalendarVFreeBusy*> components;
    getVFreeBusyComponents(range, components);
    for (CICalendarVFreeBusy* component : components) {
        component->getBusyListInRange(range, list);
    }
    normalizeBusyList(list);
    return whole && !scope.budget().isCut();
}

bool CICalendar::fillFreeBusy(const CICalendarPeriod& range, CICalendarComponent& component) {
    ExpansionBudget::Scope scope("CICalendar::fillFreeBusy()");
    Instances instances;
    const bool whole = getEventInstances(range, instances, true);
    bool open = false;
    CICalendarDateTime start;
    CICalendarDateTime end;
    const auto addBusy = [&component, &start, &end]() {
        component.addProperty(CICalendarProperty("FREEBUSY", CICalendarPeriod(start, end)));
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
    return whole && !scope.budget().isCut();
}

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
