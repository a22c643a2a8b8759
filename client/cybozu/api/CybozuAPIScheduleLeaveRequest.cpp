/*
 * Picks the leave action by whether the event repeats; the parameters come from the shared
 * schedule write request.
 */
#include "client/cybozu/api/CybozuAPIScheduleLeaveRequest.h"

namespace Qmsy::API {

CybozuAPIScheduleLeaveRequest::~CybozuAPIScheduleLeaveRequest() = default;

std::string CybozuAPIScheduleLeaveRequest::actionName() const {
    return getSchedule()->isRepeat() ? "ScheduleLeaveEventsFromRepeatEvent" : "ScheduleLeaveEvents";
}

}  // namespace Qmsy::API
