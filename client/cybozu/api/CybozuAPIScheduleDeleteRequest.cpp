/*
 * Picks the removal action by whether the event repeats; the parameters come unchanged from the
 * shared schedule write request.
 */
#include "client/cybozu/api/CybozuAPIScheduleDeleteRequest.h"

namespace Qmsy::API {

CybozuAPIScheduleDeleteRequest::~CybozuAPIScheduleDeleteRequest() = default;

std::string CybozuAPIScheduleDeleteRequest::actionName() const {
    return getSchedule()->isRepeat() ? "ScheduleRemoveEventsFromRepeatEvent"
                                     : "ScheduleRemoveEvents";
}

}  // namespace Qmsy::API
