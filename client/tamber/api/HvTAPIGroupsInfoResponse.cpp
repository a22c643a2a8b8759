#include "client/tamber/api/HvTAPIGroupsInfoResponse.h"

namespace Qmsy::API {

HvTAPIGroupsInfoResponse::HvTAPIGroupsInfoResponse() = default;

HvTAPIGroupsInfoResponse::~HvTAPIGroupsInfoResponse() = default;

void HvTAPIGroupsInfoResponse::parse(const std::string& body) {
    HvTAPIBaseResponse::parse(body);
    picojson::value root;
    if (!readStatus(root)) {
        return;
    }
    const picojson::object& reply = root.get<picojson::object>();
    readNumber(reply, "allcnt", allCount_);
    for (const picojson::object* item : listItems(reply)) {
        Qmsy::Entity::HvTGroup group;
        std::string value;
        if (readMember(*item, "id", value)) {
            group.setId(value);
        }
        if (readMember(*item, "Name", value)) {
            group.setName(value);
        }
        if (readMember(*item, "Tel", value)) {
            group.setTel(value);
        }
        if (readMember(*item, "assigncount", value)) {
            group.setAssignCount(value);
        }
        groups_.push_back(std::move(group));
    }
}

}  // namespace Qmsy::API
