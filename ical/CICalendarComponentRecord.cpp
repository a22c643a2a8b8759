/*
 * Takes a snapshot of a component's identifying fields into a record and merges later actions on
 * the same map key into one action code. The first action for a key inserts the record. After that
 * only its action changes, so the UID, SEQUENCE, resource name and entity tag stay those of the
 * first snapshot.
 */
#include "ical/CICalendarComponentRecord.h"

#include "ical/CICalendarComponent.h"

namespace iCal {

CICalendarComponentRecord::CICalendarComponentRecord(const CICalendarComponent& component,
                                                     int action)
    : action_(action),
      uid_(component.getUID()),
      sequence_(component.getSequence()),
      rurl_(component.getRURL()),
      etag_(component.getETag()) {}

CICalendarComponentRecord::~CICalendarComponentRecord() = default;

void CICalendarComponentRecord::recordAction(Records& records, const CICalendarComponent& component,
                                             int action) {
    const std::string& key = component.getMapKey();
    const auto found = records.find(key);
    if (found == records.end()) {
        // First action for this key: the fields copied now are kept through every later merge.
        records.emplace(key, CICalendarComponentRecord(component, action));
        return;
    }
    int& recorded = found->second.action_;
    // Only an override of one instance is a component that is not a master.
    const bool override = !component.isMaster();
    if (recorded == ADDED && action == REMOVED) {
        recorded = ADDED_THEN_REMOVED;
    } else if (recorded == CHANGED && action == REMOVED) {
        recorded = REMOVED;
    } else if (recorded == REMOVED && action == ADDED && override) {
        recorded = CHANGED;
    } else if (recorded == ADDED_THEN_REMOVED && action == ADDED && override) {
        recorded = ADDED;
    }
}

}  // namespace iCal
