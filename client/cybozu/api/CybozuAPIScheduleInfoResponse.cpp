/*
 * Collects every schedule_event of either read reply into schedules_. An optional rule, fixed at
 * construction, makes an empty result count as unreadable.
 */
#include "client/cybozu/api/CybozuAPIScheduleInfoResponse.h"

#include "client/cybozu/detail/DomLookup.h"

namespace Qmsy::API {

CybozuAPIScheduleInfoResponse::CybozuAPIScheduleInfoResponse(bool requireSchedule)
    : requireSchedule_(requireSchedule) {}

CybozuAPIScheduleInfoResponse::~CybozuAPIScheduleInfoResponse() = default;

bool CybozuAPIScheduleInfoResponse::parse(Poco::XML::Node* body) {
    const Poco::XML::Element* returns =
        detail::elementAt(body, "schedule:ScheduleGetEventsResponse/returns");
    if (returns == nullptr) {
        returns = detail::elementAt(body, "schedule:ScheduleGetEventsByIdResponse/returns");
    }
    if (returns == nullptr) {
        return false;
    }
    for (Poco::XML::Element* child : detail::childElements(returns)) {
        if (child->nodeName() == "schedule_event") {
            schedules_.push_back(Qmsy::Entity::CybozuSchedule::parse(child));
        }
    }
    // Without requireSchedule_, an empty returns element is still success; with it, a returns
    // element holding only other children fails.
    return !requireSchedule_ || !schedules_.empty();
}

}  // namespace Qmsy::API
