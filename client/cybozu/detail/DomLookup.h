// Finding elements and attributes in the DOM trees of Cybozu replies by qualified name, and
// writing attributes.
#pragma once

#include <Poco/DOM/Element.h>
#include <Poco/DOM/Node.h>

#include <string>
#include <vector>

namespace Qmsy::API::detail {

// Names are qualified names compared byte for byte as the reply writes them ("base:user"
// matches only an element written with the prefix "base"). A null node finds nothing.

// The first child element of `parent` named `name`; null when there is none.
Poco::XML::Element* childElement(const Poco::XML::Node* parent, const std::string& name);

// The element reached from `from` by the "/"-separated steps of `path`, each step taking the
// first child element of its name (later namesakes are not tried); null when a step fails.
Poco::XML::Element* elementAt(const Poco::XML::Node* from, const std::string& path);

// The child elements of `parent` in document order; text, comments and deeper descendants
// are left out.
std::vector<Poco::XML::Element*> childElements(const Poco::XML::Node* parent);

// The attribute's value; empty when it is missing or `node` is no element.
std::string attributeOf(const Poco::XML::Node* node, const std::string& name);

// Sets the attribute only when `value` is not empty.
void setAttributeIfNotEmpty(Poco::XML::Element& element, const std::string& name,
                            const std::string& value);

// The value of a flag attribute: "true" or "false".
const char* flagText(bool value);

}  // namespace Qmsy::API::detail
