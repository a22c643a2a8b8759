/*
 * Empties a schedule listing and writes its one-line text form. The repeated ids go through
 * setToText, and only the count of the records is written.
 */
#include "client/tamber/entity/HvTSchedules.h"

namespace Qmsy::Entity {

HvTSchedules::HvTSchedules() = default;

HvTSchedules::~HvTSchedules() = default;

// Resets every field, so a reused object keeps no records, ids or dates of an earlier listing.
void HvTSchedules::clear() {
    schedules.clear();
    repeatedScheduleIds.clear();
    accessAdd_.clear();
    startDateMin_.clear();
    endDateMax_.clear();
}

std::ostream& operator<<(std::ostream& os, const HvTSchedules& schedules) {
    return os << "{accessAdd=" << schedules.getAccessAdd()
              << ", startDateMin=" << schedules.getStartDateMin()
              << ", endDateMax=" << schedules.getEndDateMax()
              << ", repeatedScheduleIds=" << setToText(schedules.repeatedScheduleIds)
              << ", numberOfSchedules=" << schedules.schedules.size() << "}";
}

}  // namespace Qmsy::Entity
