/*
 * Turns a "BaseGetUsersById" reply into user entities, one per child element of returns, each with
 * its id, its name and an organization flag.
 */
#include "client/cybozu/api/CybozuAPIUsersInfoResponse.h"

#include "client/cybozu/detail/DomLookup.h"

namespace Qmsy::API {

CybozuAPIUsersInfoResponse::CybozuAPIUsersInfoResponse() = default;

CybozuAPIUsersInfoResponse::~CybozuAPIUsersInfoResponse() = default;

bool CybozuAPIUsersInfoResponse::hasOrganizationChild(const Poco::XML::Node* user) {
    // Only a direct child counts; an "organization" element deeper inside does not.
    return detail::childElement(user, "organization") != nullptr;
}

bool CybozuAPIUsersInfoResponse::parse(Poco::XML::Node* body) {
    const Poco::XML::Element* returns =
        detail::elementAt(body, "base:BaseGetUsersByIdResponse/returns");
    if (returns == nullptr) {
        return false;
    }
    // Every child element is taken whatever its name; a missing "key" or "name" gives an empty
    // string.
    for (const Poco::XML::Element* element : detail::childElements(returns)) {
        Qmsy::Entity::HvTUser user;
        user.setId(detail::attributeOf(element, "key"));
        user.setName(detail::attributeOf(element, "name"));
        user.setHasOrganization(hasOrganizationChild(element));
        users_.push_back(user);
        ++count_;
    }
    return true;
}

}  // namespace Qmsy::API
