/*
 * Parses the entry reply after the base fields: on success it reads the new schedule's sid,
 * otherwise it reads the error number.
 */
#include "client/tamber/api/HvTAPISchUserEntryResponse.h"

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
    // Reached only when readReply reports failure; the number comes from the same root.
    errorNo_ = failureNumber(root);
}

}  // namespace Qmsy::API
