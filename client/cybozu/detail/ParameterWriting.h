// Writing the parameter elements of Cybozu requests.
#pragma once

#include <Poco/DOM/Document.h>
#include <Poco/DOM/Element.h>

#include <string>

namespace Qmsy::API::detail {

// Appends to `parent` a new element `name` of `document`, in no namespace and without
// attributes, holding `text` (UTF-8) as its only child.
void appendTextElement(Poco::XML::Document& document, Poco::XML::Element& parent,
                       const std::string& name, const std::string& text);

// appendTextElement for each text of `texts`, in order; nothing for none.
template <class Texts>
void appendTextElements(Poco::XML::Document& document, Poco::XML::Element& parent,
                        const std::string& name, const Texts& texts) {
    for (const std::string& text : texts) {
        appendTextElement(document, parent, name, text);
    }
}

}  // namespace Qmsy::API::detail
