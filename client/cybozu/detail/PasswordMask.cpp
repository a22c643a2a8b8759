/*
 * Makes a copy of an XML request body that can be logged. It parses the text into a DOM without
 * namespace processing, replaces the content of each Password element with a fixed mask, and
 * writes the tree back. Text that cannot be parsed is never returned as is; a fixed marker takes
 * its place.
 */
#include "client/cybozu/detail/PasswordMask.h"

#include <Poco/AutoPtr.h>
#include <Poco/DOM/DOMParser.h>
#include <Poco/DOM/DOMWriter.h>
#include <Poco/DOM/Document.h>
#include <Poco/DOM/NodeFilter.h>
#include <Poco/DOM/NodeIterator.h>
#include <Poco/DOM/Text.h>
#include <Poco/Exception.h>
#include <Poco/SAX/XMLReader.h>
#include <Poco/XML/XMLWriter.h>

#include <sstream>
#include <vector>

namespace Qmsy::API::detail {

namespace {

const char* const MASK = "********";
const char* const UNREADABLE = "(unreadable body)";

// Compares the part after the last colon, so "Password", "tns:Password" and "a:b:Password" all
// match. The match is case-sensitive.
bool isPasswordElement(const Poco::XML::Node& node) {
    const std::string& name = node.nodeName();
    const std::string::size_type colon = name.rfind(':');
    return (colon == std::string::npos ? name : name.substr(colon + 1)) == "Password";
}

}  // namespace

std::string maskPasswords(const std::string& xml) {
    Poco::AutoPtr<Poco::XML::Document> document;
    try {
        // Names are read as written, prefixes and declarations included, so that the text
        // written back is the text read.
        Poco::XML::DOMParser parser;
        parser.setFeature(Poco::XML::XMLReader::FEATURE_NAMESPACES, false);
        // External entities are not read, so parsing takes in only the given text.
        parser.setFeature(Poco::XML::XMLReader::FEATURE_EXTERNAL_GENERAL_ENTITIES, false);
        parser.setFeature(Poco::XML::XMLReader::FEATURE_EXTERNAL_PARAMETER_ENTITIES, false);
        document = parser.parseMemory(xml.data(), xml.size());
    } catch (const Poco::Exception&) {
        return UNREADABLE;
    }

    // Matches are gathered first and changed afterwards, so the iterator never walks a tree that
    // is being changed.
    std::vector<Poco::XML::Node*> passwords;
    Poco::XML::NodeIterator elements(document, Poco::XML::NodeFilter::SHOW_ELEMENT);
    for (Poco::XML::Node* node = elements.nextNode(); node != nullptr; node = elements.nextNode()) {
        if (isPasswordElement(*node)) {
            passwords.push_back(node);
        }
    }
    for (Poco::XML::Node* password : passwords) {
        // Every child is removed, nested elements and attributes' siblings included, so only the
        // mask remains as content.
        while (Poco::XML::Node* child = password->firstChild()) {
            password->removeChild(child);
        }
        Poco::AutoPtr<Poco::XML::Text> mask = document->createTextNode(MASK);
        password->appendChild(mask);
    }

    Poco::XML::DOMWriter writer;
    // Only the declaration option is set, so no indentation is added to the text written back.
    writer.setOptions(Poco::XML::XMLWriter::WRITE_XML_DECLARATION);
    writer.setNewLine("\n");
    std::ostringstream out;
    writer.writeNode(out, document);
    return out.str();
}

}  // namespace Qmsy::API::detail
