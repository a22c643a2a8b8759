/*
 * Builds the base service's request for several users by id. The constructor keeps the ids, and
 * writeParameters turns each one into a "user_id" text element under the parameters element, in
 * list order.
 */
#include "client/cybozu/api/CybozuAPIUsersInfoRequest.h"

#include "client/cybozu/detail/ParameterWriting.h"

namespace Qmsy::API {

CybozuAPIUsersInfoRequest::CybozuAPIUsersInfoRequest(const Qmsy::Entity::HvTUser& user,
                                                     const std::vector<std::string>& userIds)
    : CybozuAPIBaseRequest(user), userIds_(userIds) {}

CybozuAPIUsersInfoRequest::~CybozuAPIUsersInfoRequest() = default;

int CybozuAPIUsersInfoRequest::apiType() const {
    return 0;
}

std::string CybozuAPIUsersInfoRequest::actionName() const {
    return "BaseGetUsersById";
}

void CybozuAPIUsersInfoRequest::writeParameters(Poco::AutoPtr<Poco::XML::Document>& document,
                                                Poco::AutoPtr<Poco::XML::Element>& parameters) {
    // An empty list writes no elements, so the action is sent with an empty parameters element.
    detail::appendTextElements(*document, *parameters, "user_id", userIds_);
}

}  // namespace Qmsy::API
