/*
 * Chooses between reading every user's versions and reading one organization by id, based on the
 * group given. No group, the all group and the independent group all take the first path; any
 * other group is written as an organization_id.
 */
#include "client/cybozu/api/CybozuAPIUsersCountRequest.h"

#include "client/cybozu/detail/ParameterWriting.h"
#include "client/tamber/api/HvTAPIConstants.h"

namespace Qmsy::API {

CybozuAPIUsersCountRequest::CybozuAPIUsersCountRequest(const Qmsy::Entity::HvTUser& user)
    : CybozuAPIBaseRequest(user) {}

CybozuAPIUsersCountRequest::CybozuAPIUsersCountRequest(const Qmsy::Entity::HvTUser& user,
                                                       const std::string& groupId)
    : CybozuAPIBaseRequest(user), groupId_(groupId) {}

CybozuAPIUsersCountRequest::~CybozuAPIUsersCountRequest() = default;

// An empty group id, as left by the one-argument constructor, is treated like the all and
// independent groups.
bool CybozuAPIUsersCountRequest::countsEveryUser() const {
    return groupId_.empty() || groupId_ == HvTAPIConstants::GROUP_ID_ALL ||
           groupId_ == HvTAPIConstants::GROUP_ID_INDEPENDENT;
}

int CybozuAPIUsersCountRequest::apiType() const {
    return 0;
}

std::string CybozuAPIUsersCountRequest::actionName() const {
    return countsEveryUser() ? "BaseGetUserVersions" : "BaseGetOrganizationsById";
}

void CybozuAPIUsersCountRequest::writeParameters(Poco::AutoPtr<Poco::XML::Document>& document,
                                                 Poco::AutoPtr<Poco::XML::Element>& parameters) {
    // Reading everyone's versions takes no parameters, so the element stays empty in that case.
    if (!countsEveryUser()) {
        detail::appendTextElement(*document, *parameters, "organization_id", groupId_);
    }
}

}  // namespace Qmsy::API
