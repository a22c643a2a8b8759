/*
 * Reads the stored event back from whichever reply shape the server sent. An added or modified
 * event is read directly; a repeat change yields an original and a modified pair. parse tries the
 * two direct paths first and looks at the repeat result only when neither is present.
 */
#include "client/cybozu/api/CybozuAPIScheduleEntryResponse.h"

#include "client/cybozu/detail/DomLookup.h"

namespace Qmsy::API {

namespace {

using Qmsy::Entity::CybozuSchedule;

const char* const ADDED_EVENT = "schedule:ScheduleAddEventsResponse/returns/schedule_event";
const char* const MODIFIED_EVENT = "schedule:ScheduleModifyEventsResponse/returns/schedule_event";
const char* const REPEAT_RESULT = "schedule:ScheduleModifyRepeatEventsResponse/returns/result";

}  // namespace

CybozuAPIScheduleEntryResponse::CybozuAPIScheduleEntryResponse() = default;

CybozuAPIScheduleEntryResponse::~CybozuAPIScheduleEntryResponse() = default;

bool CybozuAPIScheduleEntryResponse::parse(Poco::XML::Node* body) {
    for (const char* path : {ADDED_EVENT, MODIFIED_EVENT}) {
        if (Poco::XML::Element* event = detail::elementAt(body, path)) {
            schedule_ = CybozuSchedule::parse(event);
            return true;
        }
    }
    const Poco::XML::Element* result = detail::elementAt(body, REPEAT_RESULT);
    Poco::XML::Element* original = detail::childElement(result, "original");
    Poco::XML::Element* modified = detail::childElement(result, "modified");
    // Both children must be present; when either is missing, neither pointer is set and the reply
    // counts as unreadable.
    if (original == nullptr || modified == nullptr) {
        return false;
    }
    originalSchedule_ = CybozuSchedule::parse(original);
    schedule_ = CybozuSchedule::parse(modified);
    return true;
}

}  // namespace Qmsy::API
