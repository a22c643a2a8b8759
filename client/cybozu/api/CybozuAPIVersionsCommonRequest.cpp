/*
 * A generic request without parameters. The constructor keeps the service number and the action
 * name, apiType and actionName hand them back, and writeParameters adds nothing, so the parameters
 * element is sent empty.
 */
#include "client/cybozu/api/CybozuAPIVersionsCommonRequest.h"

namespace Qmsy::API {

CybozuAPIVersionsCommonRequest::CybozuAPIVersionsCommonRequest(const Qmsy::Entity::HvTUser& user,
                                                               const int& service,
                                                               const std::string& action)
    : CybozuAPIBaseRequest(user), service_(service), action_(action) {}

CybozuAPIVersionsCommonRequest::~CybozuAPIVersionsCommonRequest() = default;

int CybozuAPIVersionsCommonRequest::apiType() const {
    return service_;
}

std::string CybozuAPIVersionsCommonRequest::actionName() const {
    return action_;
}

// Both arguments are left unnamed because nothing is written into them.
void CybozuAPIVersionsCommonRequest::writeParameters(Poco::AutoPtr<Poco::XML::Document>&,
                                                     Poco::AutoPtr<Poco::XML::Element>&) {}

}  // namespace Qmsy::API
