#include "client/tamber/api/HvTAPIUsersInfoResponse.h"

namespace Qmsy::API {

HvTAPIUsersInfoResponse::HvTAPIUsersInfoResponse() = default;

HvTAPIUsersInfoResponse::~HvTAPIUsersInfoResponse() = default;

void HvTAPIUsersInfoResponse::parse(const std::string& body) {
    HvTAPIBaseResponse::parse(body);
    allCount_ = 0;
    picojson::value root;
    if (!readStatus(root)) {
        return;
    }
    const picojson::object& reply = root.get<picojson::object>();
    readNumber(reply, "allcnt", allCount_);
    for (const picojson::object* item : listItems(reply)) {
        Qmsy::Entity::HvTUser user;
        std::string value;
        if (readMember(*item, "id", value)) {
            user.setId(value);
        }
        if (readMember(*item, "Name", value)) {
            user.setName(value);
        }
        users_.push_back(std::move(user));
    }
}

}  // namespace Qmsy::API
