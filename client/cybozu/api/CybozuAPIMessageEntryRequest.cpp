/*
 * Fills in the message service's thread creation: service row 5, the action name, and a
 * "create_thread" element that holds the message's own XML.
 */
#include "client/cybozu/api/CybozuAPIMessageEntryRequest.h"

#include <utility>

namespace Qmsy::API {

// The message is shared rather than copied, so changes made to it before build reach the envelope.
CybozuAPIMessageEntryRequest::CybozuAPIMessageEntryRequest(
    const Qmsy::Entity::HvTUser& user, std::shared_ptr<Qmsy::Entity::CybozuMessage> message)
    : CybozuAPIBaseRequest(user), message_(std::move(message)) {}

CybozuAPIMessageEntryRequest::~CybozuAPIMessageEntryRequest() = default;

int CybozuAPIMessageEntryRequest::apiType() const {
    return 5;
}

std::string CybozuAPIMessageEntryRequest::actionName() const {
    return "MessageCreateThreads";
}

void CybozuAPIMessageEntryRequest::writeParameters(Poco::AutoPtr<Poco::XML::Document>& document,
                                                   Poco::AutoPtr<Poco::XML::Element>& parameters) {
    Poco::AutoPtr<Poco::XML::Element> createThread = document->createElement("create_thread");
    parameters->appendChild(createThread);
    // toXML is given this document to build its nodes, so the result can be appended here.
    // message_ is dereferenced, so it must not be null.
    createThread->appendChild(message_->toXML(*document));
}

}  // namespace Qmsy::API
