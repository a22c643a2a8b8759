/*
 * Turns a group list reply into group records. The base class reads the status; then readListing
 * gives the total count and hands each listed entry to a callback that builds one group.
 */
#include "client/tamber/api/HvTAPIGroupsInfoResponse.h"

namespace Qmsy::API {

HvTAPIGroupsInfoResponse::HvTAPIGroupsInfoResponse() = default;

HvTAPIGroupsInfoResponse::~HvTAPIGroupsInfoResponse() = default;

void HvTAPIGroupsInfoResponse::parse(const std::string& body) {
    HvTAPIBaseResponse::parse(body);
    readListing(allCount_, [this](const picojson::object& entry) {
        Qmsy::Entity::HvTGroup group;
        group.setId(memberText(entry, "id"));
        group.setName(memberText(entry, "Name"));
        group.setTel(memberText(entry, "Tel"));
        group.setAssignCount(memberText(entry, "assigncount"));
        groups_.push_back(std::move(group));
    });
}

}  // namespace Qmsy::API
