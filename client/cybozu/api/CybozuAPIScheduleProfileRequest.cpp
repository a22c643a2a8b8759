/*
 * Builds the profile read for the schedule service. Its only parameter is a flag that is carried
 * from the constructor onto an attribute.
 */
#include "client/cybozu/api/CybozuAPIScheduleProfileRequest.h"

namespace Qmsy::API {

CybozuAPIScheduleProfileRequest::CybozuAPIScheduleProfileRequest(const Qmsy::Entity::HvTUser& user,
                                                                 bool includeSystemProfile)
    : CybozuAPIBaseRequest(user), includeSystemProfile_(includeSystemProfile) {}

CybozuAPIScheduleProfileRequest::~CybozuAPIScheduleProfileRequest() = default;

int CybozuAPIScheduleProfileRequest::apiType() const {
    return 1;
}

std::string CybozuAPIScheduleProfileRequest::actionName() const {
    return "ScheduleGetProfiles";
}

// The document goes unused because only an attribute is set and no child element is created.
void CybozuAPIScheduleProfileRequest::writeParameters(
    Poco::AutoPtr<Poco::XML::Document>&, Poco::AutoPtr<Poco::XML::Element>& parameters) {
    // The flag is always written, so the server sees an explicit "false" rather than a missing
    // attribute.
    parameters->setAttribute("include_system_profile", includeSystemProfile_ ? "true" : "false");
}

}  // namespace Qmsy::API
