/*
 * Small DOM helpers that the reply parsers share. childElement finds one named child, elementAt
 * chains that along a path, childElements lists all child elements, and attributeOf reads an
 * attribute without casting a non-element. Two writers set optional and flag attributes. Every
 * reader treats a null node as finding nothing, so lookup results can be passed straight on.
 */
#include "client/cybozu/detail/DomLookup.h"

namespace Qmsy::API::detail {

Poco::XML::Element* childElement(const Poco::XML::Node* parent, const std::string& name) {
    if (parent == nullptr) {
        return nullptr;
    }
    for (Poco::XML::Node* child = parent->firstChild(); child != nullptr;
         child = child->nextSibling()) {
        // nodeName is the qualified name as written, so the prefix has to match as well.
        if (child->nodeType() == Poco::XML::Node::ELEMENT_NODE && child->nodeName() == name) {
            return static_cast<Poco::XML::Element*>(child);
        }
    }
    return nullptr;
}

Poco::XML::Element* elementAt(const Poco::XML::Node* from, const std::string& path) {
    const Poco::XML::Node* node = from;
    Poco::XML::Element* found = nullptr;
    std::string::size_type begin = 0;
    while (node != nullptr) {
        const std::string::size_type end = path.find('/', begin);
        // Example for "a/b": begin 0 finds "/" at 1, so the step is "a". Then begin 2 finds npos,
        // and substr(2, npos - 2) takes the rest, "b".
        found = childElement(node, path.substr(begin, end - begin));
        // The last step's result is returned even when it is null.
        if (end == std::string::npos) {
            return found;
        }
        node = found;
        begin = end + 1;
    }
    // Reached only when the start node is null or an earlier step found nothing.
    return nullptr;
}

std::vector<Poco::XML::Element*> childElements(const Poco::XML::Node* parent) {
    std::vector<Poco::XML::Element*> elements;
    if (parent == nullptr) {
        return elements;
    }
    for (Poco::XML::Node* child = parent->firstChild(); child != nullptr;
         child = child->nextSibling()) {
        if (child->nodeType() == Poco::XML::Node::ELEMENT_NODE) {
            elements.push_back(static_cast<Poco::XML::Element*>(child));
        }
    }
    return elements;
}

std::string attributeOf(const Poco::XML::Node* node, const std::string& name) {
    // Non-element nodes carry no attributes, so the cast below is made only on elements.
    if (node == nullptr || node->nodeType() != Poco::XML::Node::ELEMENT_NODE) {
        return std::string();
    }
    return static_cast<const Poco::XML::Element*>(node)->getAttribute(name);
}

void setAttributeIfNotEmpty(Poco::XML::Element& element, const std::string& name,
                            const std::string& value) {
    // An empty value leaves the attribute off entirely rather than writing it empty.
    if (!value.empty()) {
        element.setAttribute(name, value);
    }
}

const char* flagText(bool value) {
    return value ? "true" : "false";
}

}  // namespace Qmsy::API::detail
