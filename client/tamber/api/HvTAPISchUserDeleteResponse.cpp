/*
 * Reads the reply to a schedule delete. When the reply is not usable, it keeps the error number
 * that failureNumber finds in it.
 */
#include "client/tamber/api/HvTAPISchUserDeleteResponse.h"

namespace Qmsy::API {

HvTAPISchUserDeleteResponse::HvTAPISchUserDeleteResponse() = default;

HvTAPISchUserDeleteResponse::~HvTAPISchUserDeleteResponse() = default;

void HvTAPISchUserDeleteResponse::parse(const std::string& body) {
    HvTAPIBaseResponse::parse(body);
    picojson::value root;
    if (!readReply(root)) {
        errorNo_ = failureNumber(root);
    }
}

}  // namespace Qmsy::API
