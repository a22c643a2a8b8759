/*
 * Accepts the reply to an event removal without reading its body, so parse reports success for
 * every body.
 */
#include "client/cybozu/api/CybozuAPIScheduleDeleteResponse.h"

namespace Qmsy::API {

CybozuAPIScheduleDeleteResponse::CybozuAPIScheduleDeleteResponse() = default;

CybozuAPIScheduleDeleteResponse::~CybozuAPIScheduleDeleteResponse() = default;

bool CybozuAPIScheduleDeleteResponse::parse(Poco::XML::Node*) {
    return true;
}

}  // namespace Qmsy::API
