/*
 * Reads the user's name and level after the base fields; on a failed reply both keep their earlier
 * values.
 */
#include "client/tamber/api/HvTAPIUserInfoResponse.h"

namespace Qmsy::API {

HvTAPIUserInfoResponse::HvTAPIUserInfoResponse() = default;

HvTAPIUserInfoResponse::~HvTAPIUserInfoResponse() = default;

void HvTAPIUserInfoResponse::parse(const std::string& body) {
    HvTAPIBaseResponse::parse(body);
    picojson::value root;
    if (!readReply(root)) {
        return;
    }
    const picojson::object& reply = root.get<picojson::object>();
    readMember(reply, "Name", name_);
    readMember(reply, "level", level_);
}

}  // namespace Qmsy::API
