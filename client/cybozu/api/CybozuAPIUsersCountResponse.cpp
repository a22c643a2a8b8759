/*
 * Reads a user count reply into a list of user ids and their count. parse tries the user versions
 * reply first, then the first organisation's members, and collect adds one id per child element.
 */
#include "client/cybozu/api/CybozuAPIUsersCountResponse.h"

#include "client/cybozu/detail/DomLookup.h"

namespace Qmsy::API {

CybozuAPIUsersCountResponse::CybozuAPIUsersCountResponse() = default;

CybozuAPIUsersCountResponse::~CybozuAPIUsersCountResponse() = default;

void CybozuAPIUsersCountResponse::collect(const Poco::XML::Node* parent) {
    for (const Poco::XML::Element* child : detail::childElements(parent)) {
        ids_.push_back(detail::attributeOf(child, "id"));
        // Every child element counts, even one whose id is empty.
        ++count_;
    }
}

bool CybozuAPIUsersCountResponse::parse(Poco::XML::Node* body) {
    // Only the count starts again at zero here; ids are appended to whatever the list already
    // holds.
    count_ = 0;
    if (const Poco::XML::Element* versions =
            detail::elementAt(body, "base:BaseGetUserVersionsResponse/returns")) {
        collect(versions);
        return true;
    }
    const Poco::XML::Element* organization =
        detail::elementAt(body, "base:BaseGetOrganizationsByIdResponse/returns/organization");
    if (organization == nullptr) {
        return false;
    }
    // A missing "members" child gives null, and childElements turns null into no ids, so an
    // organisation without members is a success with a count of 0.
    collect(detail::childElement(organization, "members"));
    return true;
}

}  // namespace Qmsy::API
