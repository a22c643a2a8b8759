/*
 * Accepts the reply to a thread creation without reading its body, so parse reports success for
 * every body it is given.
 */
#include "client/cybozu/api/CybozuAPIMessageEntryResponse.h"

namespace Qmsy::API {

CybozuAPIMessageEntryResponse::CybozuAPIMessageEntryResponse() = default;

CybozuAPIMessageEntryResponse::~CybozuAPIMessageEntryResponse() = default;

bool CybozuAPIMessageEntryResponse::parse(Poco::XML::Node*) {
    return true;
}

}  // namespace Qmsy::API
