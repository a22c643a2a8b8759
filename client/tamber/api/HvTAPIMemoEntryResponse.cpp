/*
 * Reads the reply to a memo entry and, when the reply is usable, keeps the new memo's id as text.
 */
#include "client/tamber/api/HvTAPIMemoEntryResponse.h"

namespace Qmsy::API {

HvTAPIMemoEntryResponse::HvTAPIMemoEntryResponse() = default;

HvTAPIMemoEntryResponse::~HvTAPIMemoEntryResponse() = default;

void HvTAPIMemoEntryResponse::parse(const std::string& body) {
    HvTAPIBaseResponse::parse(body);
    picojson::value root;
    if (readReply(root)) {
        readMember(root.get<picojson::object>(), "id", id_);
    }
}

}  // namespace Qmsy::API
