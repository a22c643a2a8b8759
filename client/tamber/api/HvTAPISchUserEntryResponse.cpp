#include "client/tamber/api/HvTAPISchUserEntryResponse.h"

#include "client/tamber/api/HvTAPIConstants.h"

namespace Qmsy::API {

HvTAPISchUserEntryResponse::HvTAPISchUserEntryResponse() = default;

HvTAPISchUserEntryResponse::~HvTAPISchUserEntryResponse() = default;

void HvTAPISchUserEntryResponse::parse(const std::string& body) {
    HvTAPIBaseResponse::parse(body);
    picojson::value root;
    if (readReply(root)) {
        readMember(root.get<picojson::object>(), "sid", sid_);
        return;
    }
    if (getStatus() != HvTAPIConstants::STATUS_NG || !root.is<picojson::object>()) {
        return;
    }
    const picojson::object& reply = root.get<picojson::object>();
    if (reply.count("errormessage") != 0) {
        readMember(reply, "errorno", errorNo_);
    }
}

}  // namespace Qmsy::API
