#include "client/cybozu/api/CybozuAPIUsersInfoResponse.h"

#include "client/cybozu/detail/DomLookup.h"

namespace Qmsy::API {

CybozuAPIUsersInfoResponse::CybozuAPIUsersInfoResponse() = default;

CybozuAPIUsersInfoResponse::~CybozuAPIUsersInfoResponse() = default;

bool CybozuAPIUsersInfoResponse::hasOrganizationChild(const Poco::XML::Node* user) {
    return Cybozu::detail::childElement(user, "organization") != nullptr;
}

bool CybozuAPIUsersInfoResponse::parse(Poco::XML::Node* body) {
    const Poco::XML::Element* returns =
        Cybozu::detail::elementAt(body, "base:BaseGetUsersByIdResponse/returns");
    if (returns == nullptr) {
        return false;
    }
    for (const Poco::XML::Element* element : Cybozu::detail::childElements(returns)) {
        Qmsy::Entity::HvTUser user;
        user.setId(Cybozu::detail::attributeOf(element, "key"));
        user.setName(Cybozu::detail::attributeOf(element, "name"));
        user.setHasOrganization(hasOrganizationChild(element));
        users_.push_back(user);
        ++count_;
    }
    return true;
}

}  // namespace Qmsy::API
