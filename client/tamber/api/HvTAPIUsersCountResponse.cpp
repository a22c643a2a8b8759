/*
 * Reads the group's total user count from allcnt after the base fields.
 */
#include "client/tamber/api/HvTAPIUsersCountResponse.h"

namespace Qmsy::API {

HvTAPIUsersCountResponse::HvTAPIUsersCountResponse() = default;

HvTAPIUsersCountResponse::~HvTAPIUsersCountResponse() = default;

void HvTAPIUsersCountResponse::parse(const std::string& body) {
    HvTAPIBaseResponse::parse(body);
    picojson::value root;
    if (!readStatus(root)) {
        return;
    }
    // Reset before reading, so a missing allcnt gives 0; on a failed reply the earlier count
    // stays.
    count_ = 0;
    readNumber(root.get<picojson::object>(), "allcnt", count_);
}

}  // namespace Qmsy::API
