/*
 * Fills in the base-service login lookup: service row 0, the action name, and a single parameter
 * that carries the request user's own login id.
 */
#include "client/cybozu/api/CybozuAPIAuthRequest.h"

#include "client/cybozu/detail/ParameterWriting.h"
#include "runtime/Ms932.h"

namespace Qmsy::API {

CybozuAPIAuthRequest::CybozuAPIAuthRequest(const Qmsy::Entity::HvTUser& user)
    : CybozuAPIBaseRequest(user) {}

CybozuAPIAuthRequest::~CybozuAPIAuthRequest() = default;

int CybozuAPIAuthRequest::apiType() const {
    // Row 0 of the service table selects page "PApiBase" and the "/base/2008" namespace.
    return 0;
}

std::string CybozuAPIAuthRequest::actionName() const {
    return "BaseGetUsersByLoginName";
}

void CybozuAPIAuthRequest::writeParameters(Poco::AutoPtr<Poco::XML::Document>& document,
                                           Poco::AutoPtr<Poco::XML::Element>& parameters) {
    // The login id is read from the same user whose login id and password sign the envelope.
    detail::appendTextElement(*document, *parameters, "login_name",
                              fromMs932(getUser().getLoginId()));
}

}  // namespace Qmsy::API
