// The calendar's component stores: filing, the changes a user makes and their records, lookups.
#include <memory>
#include <string>
#include <vector>

#include "ical/CICalendar.h"
#include "ical/CICalendarComponent.h"
#include "ical/CICalendarComponentExpanded.h"
#include "ical/CICalendarComponentRecur.h"

namespace iCal {

// Maps a store index to its store. Any index not listed, VEVENT_STORE included, falls to the
// events store, so an out-of-range index still yields a store rather than failing.
CICalendarComponentDB& CICalendar::getComponentDB(int storeIndex) {
    switch (storeIndex) {
        case VTODO_STORE:
            return vToDos_;
        case VJOURNAL_STORE:
            return vJournals_;
        case VFREEBUSY_STORE:
            return vFreeBusys_;
        case VTIMEZONE_STORE:
            return vTimezones_;
        default:
            return vEvents_;
    }
}

// Files a component in the store chosen by its own type, so getType values double as store indexes
// and must lie from VEVENT_STORE to VTIMEZONE_STORE. Unlike addNew, it keeps no change record and
// leaves dirty_ as it is.
bool CICalendar::addComponent(std::unique_ptr<CICalendarComponent> component) {
    if (!component || component->getType() < VEVENT_STORE ||
        component->getType() > VTIMEZONE_STORE) {
        return false;
    }
    return getComponentDB(component->getType()).addComponent(component);
}

bool CICalendar::addComponentToDB(CICalendarComponentDB& store,
                                  std::unique_ptr<CICalendarComponent> component) {
    return component && store.addComponent(component);
}

// Adds a component the user created. With keepIdentity false it first gets a new UID (initUID with
// an empty string) and DTSTAMP. Only when the store accepts it is the calendar marked dirty and an
// ADDED record kept.
bool CICalendar::addNew(int storeIndex, std::unique_ptr<CICalendarComponent>& component,
                        bool keepIdentity) {
    if (!component) {
        return false;
    }
    if (!keepIdentity) {
        component->initUID(std::string());
        component->initDTSTAMP();
    }
    // The raw pointer is taken before the add so the ADDED record can still reach the component if
    // addComponent moves it out of `component`.
    CICalendarComponent* stored = component.get();
    if (!getComponentDB(storeIndex).addComponent(component)) {
        return false;
    }
    dirty_ = true;
    CICalendarComponentRecord::recordAction(changeRecords_, *stored,
                                            CICalendarComponentRecord::ADDED);
    return true;
}

bool CICalendar::addNewVEvent(std::unique_ptr<CICalendarComponent>& component, bool keepIdentity) {
    return addNew(VEVENT_STORE, component, keepIdentity);
}

bool CICalendar::addNewVToDo(std::unique_ptr<CICalendarComponent>& component, bool keepIdentity) {
    return addNew(VTODO_STORE, component, keepIdentity);
}

// Removes a component only when it is the very object held under its map key. A null pointer, or
// another object under that key, returns nullptr with nothing recorded. The REMOVED record is made
// while the component is still stored, and the caller then owns it.
std::unique_ptr<CICalendarComponent> CICalendar::removeFrom(int storeIndex,
                                                            CICalendarComponent* component) {
    CICalendarComponentDB& store = getComponentDB(storeIndex);
    if (component == nullptr || store.findComponent(component->getMapKey()) != component) {
        return nullptr;
    }
    CICalendarComponentRecord::recordAction(changeRecords_, *component,
                                            CICalendarComponentRecord::REMOVED);
    dirty_ = true;
    return store.removeComponent(component);
}

std::unique_ptr<CICalendarComponent> CICalendar::removeVEvent(CICalendarComponent* component) {
    return removeFrom(VEVENT_STORE, component);
}

std::unique_ptr<CICalendarComponent> CICalendar::removeVToDo(CICalendarComponent* component) {
    return removeFrom(VTODO_STORE, component);
}

void CICalendar::changedComponent(const CICalendarComponent& component) {
    dirty_ = true;
    CICalendarComponentRecord::recordAction(changeRecords_, component,
                                            CICalendarComponentRecord::CHANGED);
}

// Removes every override sharing the master's UID, skipping the master in the loop, then removes
// the master last. Each removal goes through removeFrom, so each is recorded.
void CICalendar::removeSeries(CICalendarComponentRecur& master) {
    std::vector<CICalendarComponentRecur*> overrides;
    vEvents_.getOverrides(master.getUID(), overrides);
    for (CICalendarComponentRecur* component : overrides) {
        if (component != &master) {
            removeFrom(VEVENT_STORE, component);
        }
    }
    removeFrom(VEVENT_STORE, &master);
}

// Keeps the master and the overrides before `start`. For example, with start on the 10th,
// overrides for the 10th and 12th go while one for the 8th stays.
void CICalendar::removeOverridesFrom(CICalendarComponentRecur& master,
                                     const CICalendarDateTime& start) {
    std::vector<CICalendarComponentRecur*> overrides;
    vEvents_.getOverrides(master.getUID(), overrides);
    for (CICalendarComponentRecur* component : overrides) {
        if (component != &master && component->getRecurrenceId().compare(start) >= 0) {
            removeFrom(VEVENT_STORE, component);
        }
    }
}

// A null instance, or one without an owner, counts as done. REMOVE_THIS excludes the instance's
// start. REMOVE_THIS_AND_LATER drops the whole series when the instance is at or before the
// master's start; otherwise it ends the series before the instance and removes overrides from it
// on. The result is false only when excludeFutureInstances fails, and then no override has been
// touched. An unknown scope changes nothing and returns true.
bool CICalendar::removeRecurringInstance(
    const std::shared_ptr<CICalendarComponentExpanded>& instance, int scope) {
    if (!instance || instance->getOwner() == nullptr) {
        return true;
    }
    CICalendarComponentRecur* master = instance->getOwner()->getMaster();
    const CICalendarDateTime start = instance->getInstanceStart();
    switch (scope) {
        case REMOVE_SERIES:
            removeSeries(*master);
            break;
        case REMOVE_THIS:
            master->excludeInstance(start);
            master->changed();
            break;
        case REMOVE_THIS_AND_LATER:
            if (start.compare(master->getStart()) <= 0) {
                removeSeries(*master);
            } else {
                if (!master->excludeFutureInstances(start)) {
                    return false;
                }
                removeOverridesFrom(*master, start);
                master->changed();
            }
            break;
        default:
            break;
    }
    return true;
}

// Searches the stores in index order, from events to time zones, and returns the first component
// held under `key`, or nullptr.
CICalendarComponent* CICalendar::getComponentByKey(const std::string& key) {
    for (int index = VEVENT_STORE; index <= VTIMEZONE_STORE; ++index) {
        if (CICalendarComponent* found = getComponentDB(index).findComponent(key)) {
            return found;
        }
    }
    return nullptr;
}

// Unlike removeFrom, this keeps no change record and leaves dirty_ unset. The returned unique_ptr
// is discarded, so the removed component is destroyed here.
bool CICalendar::removeComponentByKey(const std::string& key) {
    for (int index = VEVENT_STORE; index <= VTIMEZONE_STORE; ++index) {
        CICalendarComponentDB& store = getComponentDB(index);
        if (CICalendarComponent* found = store.findComponent(key)) {
            store.removeComponent(found);
            return true;
        }
    }
    return false;
}

// Looks in the store of the component's type, by its master key when `master` is set, else by its
// map key. Types outside the stores give nullptr.
CICalendarComponent* CICalendar::findStoredComponent(const CICalendarComponent& component,
                                                     bool master) {
    const int type = component.getType();
    if (type < VEVENT_STORE || type > VTIMEZONE_STORE) {
        return nullptr;
    }
    return getComponentDB(type).findComponent(master ? component.getMasterKey()
                                                     : component.getMapKey());
}

// Passes through to the store chosen by storeIndex, with getComponentDB's fallback to events for
// unknown indexes.
void CICalendar::getRecurrenceIds(int storeIndex, const std::string& uid,
                                  std::vector<CICalendarDateTime>& ids) {
    getComponentDB(storeIndex).getRecurrenceIds(uid, ids);
}

void CICalendar::getOverrides(int storeIndex, const std::string& uid,
                              std::vector<CICalendarComponentRecur*>& list) {
    getComponentDB(storeIndex).getOverrides(uid, list);
}

}  // namespace iCal
