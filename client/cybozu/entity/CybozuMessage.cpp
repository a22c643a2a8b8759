/*
 * Serialises a message thread to XML. The result is a "thread" element with its attributes, one
 * "addressee" child per address in the order added, and a "content" child when content is set.
 * Flags are written as "true" or "false" through flagText.
 */
#include "client/cybozu/entity/CybozuMessage.h"

#include "client/cybozu/detail/DomLookup.h"

namespace Qmsy::Entity {

namespace {

using Qmsy::API::detail::flagText;

}  // namespace

Poco::AutoPtr<Poco::XML::Element> CybozuMessage::Address::toXML(
    Poco::XML::Document& document) const {
    Poco::AutoPtr<Poco::XML::Element> element = document.createElement("addressee");
    // Every attribute is written, empty values included, unlike with setAttributeIfNotEmpty.
    element->setAttribute("user_id", userId_);
    element->setAttribute("name", name_);
    element->setAttribute("deleted", flagText(deleted_));
    element->setAttribute("confirmed", flagText(confirmed_));
    return element;
}

Poco::AutoPtr<Poco::XML::Element> CybozuMessage::Content::toXML(
    Poco::XML::Document& document) const {
    Poco::AutoPtr<Poco::XML::Element> element = document.createElement("content");
    element->setAttribute("body", body_);
    element->setAttribute("html_body", htmlBody_);
    return element;
}

// A new message starts with id and version "-1" and an empty content object, so toXML writes a
// content child from the start.
CybozuMessage::CybozuMessage() : id_("-1"), version_("-1"), content_(std::make_shared<Content>()) {}

// The pointer is shared, so later changes to the address show up in toXML.
void CybozuMessage::addAddress(const std::shared_ptr<Address>& address) {
    addressees_.push_back(address);
}

// Only the id and the name come from the user; the deleted and confirmed flags keep whatever a new
// Address starts with.
void CybozuMessage::addAddressee(const HvTUser& user) {
    auto address = std::make_shared<Address>();
    address->setUserId(user.getId());
    address->setName(user.getName());
    addressees_.push_back(address);
}

void CybozuMessage::clearAddresses() {
    addressees_.clear();
}

Poco::AutoPtr<Poco::XML::Element> CybozuMessage::toXML(Poco::XML::Document& document) const {
    Poco::AutoPtr<Poco::XML::Element> thread = document.createElement("thread");
    thread->setAttribute("id", id_);
    thread->setAttribute("version", version_);
    thread->setAttribute("subject", subject_);
    thread->setAttribute("confirm", flagText(confirm_));
    thread->setAttribute("snapshot", flagText(snapshot_));
    thread->setAttribute("is_draft", flagText(isDraft_));
    // Addressees come before the content child, in the order they were added.
    for (const std::shared_ptr<Address>& address : addressees_) {
        thread->appendChild(address->toXML(document));
    }
    // Null content is left out rather than written as an empty element.
    if (content_) {
        thread->appendChild(content_->toXML(document));
    }
    return thread;
}

}  // namespace Qmsy::Entity
