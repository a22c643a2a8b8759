/*
 * Builds a base-service read of one user. The id given at construction is written as the request's
 * only parameter.
 */
#include "client/cybozu/api/CybozuAPIUserInfoRequest.h"

#include "client/cybozu/detail/ParameterWriting.h"

namespace Qmsy::API {

// userId_ holds its own copy, so later changes to the caller's string do not reach the request.
CybozuAPIUserInfoRequest::CybozuAPIUserInfoRequest(const Qmsy::Entity::HvTUser& user,
                                                   const std::string& userId)
    : CybozuAPIBaseRequest(user), userId_(userId) {}

CybozuAPIUserInfoRequest::~CybozuAPIUserInfoRequest() = default;

int CybozuAPIUserInfoRequest::apiType() const {
    return 0;
}

std::string CybozuAPIUserInfoRequest::actionName() const {
    return "BaseGetUsersById";
}

void CybozuAPIUserInfoRequest::writeParameters(Poco::AutoPtr<Poco::XML::Document>& document,
                                               Poco::AutoPtr<Poco::XML::Element>& parameters) {
    detail::appendTextElement(*document, *parameters, "user_id", userId_);
}

}  // namespace Qmsy::API
