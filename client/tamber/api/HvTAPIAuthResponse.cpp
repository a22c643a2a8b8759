/*
 * Reads the login reply. The base keeps the body, readReply parses it and checks the status, and
 * only an "ok" reply fills the id, session id and token.
 */
#include "client/tamber/api/HvTAPIAuthResponse.h"

namespace Qmsy::API {

HvTAPIAuthResponse::HvTAPIAuthResponse() = default;

HvTAPIAuthResponse::~HvTAPIAuthResponse() = default;

void HvTAPIAuthResponse::parse(const std::string& body) {
    HvTAPIBaseResponse::parse(body);
    picojson::value root;
    if (!readReply(root)) {
        return;
    }
    const picojson::object& reply = root.get<picojson::object>();
    readMember(reply, "id", id_);
    readMember(reply, "rssid", rssId_);
    readMember(reply, "STOKEN", sToken_);
}

}  // namespace Qmsy::API
