/*
 * Reads the reply to a display settings request. The base class takes the status and error text
 * first; then, only for a usable reply, the time unit and the disclosure permission are copied as
 * text.
 */
#include "client/tamber/api/HvTAPIGeneralSettingsResponse.h"

namespace Qmsy::API {

HvTAPIGeneralSettingsResponse::HvTAPIGeneralSettingsResponse() = default;

HvTAPIGeneralSettingsResponse::~HvTAPIGeneralSettingsResponse() = default;

void HvTAPIGeneralSettingsResponse::parse(const std::string& body) {
    HvTAPIBaseResponse::parse(body);
    picojson::value root;
    if (!readReply(root)) {
        return;
    }
    const picojson::object& reply = root.get<picojson::object>();
    readMember(reply, "unit", unit_);
    readMember(reply, "openperm", openPerm_);
}

}  // namespace Qmsy::API
