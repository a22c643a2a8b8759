#include "client/cybozu/api/CybozuAPIUsersCountResponse.h"

#include "client/cybozu/detail/DomLookup.h"

namespace Qmsy::API {

CybozuAPIUsersCountResponse::CybozuAPIUsersCountResponse() = default;

CybozuAPIUsersCountResponse::~CybozuAPIUsersCountResponse() = default;

void CybozuAPIUsersCountResponse::collect(const Poco::XML::Node* parent) {
    for (const Poco::XML::Element* child : Cybozu::detail::childElements(parent)) {
        ids_.push_back(Cybozu::detail::attributeOf(child, "id"));
        ++count_;
    }
}

bool CybozuAPIUsersCountResponse::parse(Poco::XML::Node* body) {
    count_ = 0;
    if (const Poco::XML::Element* versions =
            Cybozu::detail::elementAt(body, "base:BaseGetUserVersionsResponse/returns")) {
        collect(versions);
        return true;
    }
    const Poco::XML::Element* organization = Cybozu::detail::elementAt(
        body, "base:BaseGetOrganizationsByIdResponse/returns/organization");
    if (organization == nullptr) {
        return false;
    }
    collect(Cybozu::detail::childElement(organization, "members"));
    return true;
}

}  // namespace Qmsy::API
