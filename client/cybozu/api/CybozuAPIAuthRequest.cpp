#include "client/cybozu/api/CybozuAPIAuthRequest.h"

#include <Poco/DOM/Text.h>

namespace Qmsy::API {

CybozuAPIAuthRequest::CybozuAPIAuthRequest(const Qmsy::Entity::HvTUser& user)
    : CybozuAPIBaseRequest(user) {}

CybozuAPIAuthRequest::~CybozuAPIAuthRequest() = default;

int CybozuAPIAuthRequest::apiType() const {
    return 0;
}

std::string CybozuAPIAuthRequest::actionName() const {
    return "BaseGetUsersByLoginName";
}

void CybozuAPIAuthRequest::writeParameters(Poco::AutoPtr<Poco::XML::Document>& document,
                                           Poco::AutoPtr<Poco::XML::Element>& parameters) {
    Poco::AutoPtr<Poco::XML::Element> loginName = document->createElement("login_name");
    parameters->appendChild(loginName);
    Poco::AutoPtr<Poco::XML::Text> text =
        document->createTextNode(fromMs932(getUser().getLoginId()));
    loginName->appendChild(text);
}

}  // namespace Qmsy::API
