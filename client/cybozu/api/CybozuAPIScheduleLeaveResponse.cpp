/*
 * Accepts the reply to leaving events without reading its body, so parse reports success for every
 * body.
 */
#include "client/cybozu/api/CybozuAPIScheduleLeaveResponse.h"

namespace Qmsy::API {

CybozuAPIScheduleLeaveResponse::CybozuAPIScheduleLeaveResponse() = default;

CybozuAPIScheduleLeaveResponse::~CybozuAPIScheduleLeaveResponse() = default;

bool CybozuAPIScheduleLeaveResponse::parse(Poco::XML::Node*) {
    return true;
}

}  // namespace Qmsy::API
