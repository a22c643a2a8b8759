/*
 * Holds a listing's schedules keyed by event id, together with the ids of repeating events and the
 * listing's date bounds. add fills the map, clear resets all four members, and the stream operator
 * prints the bounds, the repeating ids and only a count of schedules.
 */
#include "client/cybozu/entity/CybozuSchedules.h"

namespace Qmsy::Entity {

CybozuSchedules::CybozuSchedules() = default;

CybozuSchedules::~CybozuSchedules() = default;

void CybozuSchedules::add(const std::shared_ptr<CybozuSchedule>& schedule) {
    // The schedule must not be null, because its id is read first. emplace leaves an existing
    // entry with the same id in place.
    schedules_.emplace(schedule->getId(), schedule);
}

void CybozuSchedules::clear() {
    startDateMin_.clear();
    endDateMax_.clear();
    schedules_.clear();
    repeatedScheduleIds_.clear();
}

std::ostream& operator<<(std::ostream& os, const CybozuSchedules& schedules) {
    os << "{startDateMin=" << schedules.getStartDateMin()
       << ", endDateMax=" << schedules.getEndDateMax() << ", repeatedScheduleIds={";
    // The separator starts empty and becomes a comma after the first id, so ids a and b print as
    // "a,b" with no trailing comma.
    const char* separator = "";
    for (const std::string& id : schedules.getRepeatedScheduleIds()) {
        os << separator << id;
        separator = ",";
    }
    os << "}, numberOfSchedules=" << schedules.getSchedules().size() << "}";
    return os;
}

}  // namespace Qmsy::Entity
