/*
 * Collects one attribute from every element that has a given qualified name, anywhere below the
 * reply body, for the versions listings.
 */
#include "client/cybozu/api/CybozuAPIVersionsCommonResponse.h"

#include <Poco/DOM/NodeFilter.h>
#include <Poco/DOM/NodeIterator.h>

#include "client/cybozu/detail/DomLookup.h"

namespace Qmsy::API {

CybozuAPIVersionsCommonResponse::CybozuAPIVersionsCommonResponse(const std::string& itemName,
                                                                 const std::string& attributeName)
    : itemName_(itemName), attributeName_(attributeName) {}

CybozuAPIVersionsCommonResponse::~CybozuAPIVersionsCommonResponse() = default;

bool CybozuAPIVersionsCommonResponse::parse(Poco::XML::Node* body) {
    // SHOW_ELEMENT makes the iterator skip text and comments. It walks depth first in document
    // order, so nested items are found too.
    Poco::XML::NodeIterator elements(body, Poco::XML::NodeFilter::SHOW_ELEMENT);
    for (Poco::XML::Node* node = elements.nextNode(); node != nullptr; node = elements.nextNode()) {
        if (node->nodeName() == itemName_) {
            // A matching element without the attribute still adds an entry, an empty one, so there
            // is one entry per item.
            ids_.push_back(detail::attributeOf(node, attributeName_));
        }
    }
    return true;
}

}  // namespace Qmsy::API
