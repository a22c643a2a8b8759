/*
 * Reads the personal and the system profile out of the profile reply, each independently of the
 * other.
 */
#include "client/cybozu/api/CybozuAPIScheduleProfileResponse.h"

#include "client/cybozu/detail/DomLookup.h"

namespace Qmsy::API {

CybozuAPIScheduleProfileResponse::CybozuAPIScheduleProfileResponse() = default;

CybozuAPIScheduleProfileResponse::~CybozuAPIScheduleProfileResponse() = default;

bool CybozuAPIScheduleProfileResponse::parse(Poco::XML::Node* body) {
    if (Poco::XML::Element* personal = detail::elementAt(
            body, "schedule:ScheduleGetProfilesResponse/returns/personal_profile")) {
        personalProfile_ = Qmsy::Entity::CybozuPersonalProfile::parse(personal);
    }
    if (Poco::XML::Element* system = detail::elementAt(
            body, "schedule:ScheduleGetProfilesResponse/returns/system_profile")) {
        systemProfile_ = Qmsy::Entity::CybozuSystemProfile::parse(system);
    }
    // This is success even when both elements are missing, so callers must check each pointer for
    // empty before use.
    return true;
}

}  // namespace Qmsy::API
