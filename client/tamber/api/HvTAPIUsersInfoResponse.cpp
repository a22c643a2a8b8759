/*
 * Reads a user list reply after the base parsing and appends one user per listing entry, taking
 * only its id and Name.
 */
#include "client/tamber/api/HvTAPIUsersInfoResponse.h"

namespace Qmsy::API {

HvTAPIUsersInfoResponse::HvTAPIUsersInfoResponse() = default;

HvTAPIUsersInfoResponse::~HvTAPIUsersInfoResponse() = default;

void HvTAPIUsersInfoResponse::parse(const std::string& body) {
    HvTAPIBaseResponse::parse(body);
    // Reset before reading, so the count comes from this reply and never from an earlier one.
    allCount_ = 0;
    readListing(allCount_, [this](const picojson::object& entry) {
        Qmsy::Entity::HvTUser user;
        user.setId(memberText(entry, "id"));
        user.setName(memberText(entry, "Name"));
        users_.push_back(std::move(user));
    });
}

}  // namespace Qmsy::API
