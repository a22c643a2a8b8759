/*
 * Reads the login lookup's reply and keeps the found user's id from its "key" attribute.
 */
#include "client/cybozu/api/CybozuAPIAuthResponse.h"

#include "client/cybozu/detail/DomLookup.h"

namespace Qmsy::API {

CybozuAPIAuthResponse::CybozuAPIAuthResponse() = default;

CybozuAPIAuthResponse::~CybozuAPIAuthResponse() = default;

bool CybozuAPIAuthResponse::parse(Poco::XML::Node* body) {
    const Poco::XML::Element* user =
        detail::elementAt(body, "base:BaseGetUsersByLoginNameResponse/returns/user");
    const std::string key = detail::attributeOf(user, "key");
    // An absent user element also gives an empty key here, so this one test covers both cases and
    // leaves userId_ unchanged.
    if (key.empty()) {
        return false;
    }
    userId_ = key;
    return true;
}

}  // namespace Qmsy::API
