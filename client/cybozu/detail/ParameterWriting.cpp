/*
 * Writes one parameter element holding a single text; the header's template repeats it for each
 * text.
 */
#include "client/cybozu/detail/ParameterWriting.h"

#include <Poco/AutoPtr.h>
#include <Poco/DOM/Text.h>

namespace Qmsy::API::detail {

void appendTextElement(Poco::XML::Document& document, Poco::XML::Element& parent,
                       const std::string& name, const std::string& text) {
    // Each AutoPtr takes over its new node's reference, and appendChild adds its own, so the nodes
    // stay alive in the tree after these pointers go.
    Poco::AutoPtr<Poco::XML::Element> element = document.createElement(name);
    Poco::AutoPtr<Poco::XML::Text> content = document.createTextNode(text);
    element->appendChild(content);
    parent.appendChild(element);
}

}  // namespace Qmsy::API::detail
