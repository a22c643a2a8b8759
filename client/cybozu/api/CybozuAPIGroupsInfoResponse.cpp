/*
 * Turns the reply to the organisation read into groups. parse walks the children of the returns
 * element, takes each child's key and name, counts its member users through countMembers, and
 * appends one group per child.
 */
#include "client/cybozu/api/CybozuAPIGroupsInfoResponse.h"

#include "client/cybozu/detail/DomLookup.h"

namespace Qmsy::API {

CybozuAPIGroupsInfoResponse::CybozuAPIGroupsInfoResponse() = default;

CybozuAPIGroupsInfoResponse::~CybozuAPIGroupsInfoResponse() = default;

std::string CybozuAPIGroupsInfoResponse::countMembers(const Poco::XML::Node* organization) {
    // Every "members" child is summed; for example, two members lists of 3 and 2 users give "5".
    long members = 0;
    for (const Poco::XML::Element* child : detail::childElements(organization)) {
        // Other children are skipped rather than refused, as are non-user children of a members
        // list.
        if (child->nodeName() != "members") {
            continue;
        }
        for (const Poco::XML::Element* user : detail::childElements(child)) {
            members += user->nodeName() == "user" ? 1 : 0;
        }
    }
    return std::to_string(members);
}

bool CybozuAPIGroupsInfoResponse::parse(Poco::XML::Node* body) {
    const Poco::XML::Element* returns =
        detail::elementAt(body, "base:BaseGetOrganizationsByIdResponse/returns");
    if (returns == nullptr) {
        return false;
    }
    // Every child element counts as an organisation whatever its tag, and a missing key or name
    // gives an empty id or name.
    for (const Poco::XML::Element* element : detail::childElements(returns)) {
        Qmsy::Entity::HvTGroup group;
        group.setId(detail::attributeOf(element, "key"));
        group.setName(detail::attributeOf(element, "name"));
        group.setAssignCount(countMembers(element));
        groups_.push_back(group);
        // count_ grows with each group appended, so it equals the number of groups read from this
        // reply.
        ++count_;
    }
    return true;
}

}  // namespace Qmsy::API
