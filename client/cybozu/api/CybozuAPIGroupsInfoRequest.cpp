/*
 * Fills in the base-service read of organisations: row 0, the action name, and one parameter
 * element per organisation id given at construction.
 */
#include "client/cybozu/api/CybozuAPIGroupsInfoRequest.h"

#include "client/cybozu/detail/ParameterWriting.h"

namespace Qmsy::API {

// The id list is copied, so later changes to the caller's vector do not reach the request.
CybozuAPIGroupsInfoRequest::CybozuAPIGroupsInfoRequest(
    const Qmsy::Entity::HvTUser& user, const std::vector<std::string>& organizationIds)
    : CybozuAPIBaseRequest(user), organizationIds_(organizationIds) {}

CybozuAPIGroupsInfoRequest::~CybozuAPIGroupsInfoRequest() = default;

int CybozuAPIGroupsInfoRequest::apiType() const {
    return 0;
}

std::string CybozuAPIGroupsInfoRequest::actionName() const {
    return "BaseGetOrganizationsById";
}

void CybozuAPIGroupsInfoRequest::writeParameters(Poco::AutoPtr<Poco::XML::Document>& document,
                                                 Poco::AutoPtr<Poco::XML::Element>& parameters) {
    // An empty list writes no organization_id element, and the envelope is still built with an
    // empty "parameters" element.
    detail::appendTextElements(*document, *parameters, "organization_id", organizationIds_);
}

}  // namespace Qmsy::API
