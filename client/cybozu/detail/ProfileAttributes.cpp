/*
 * Reads the flag and number attributes of schedule profile elements, on top of attributeOf.
 */
#include "client/cybozu/detail/ProfileAttributes.h"

#include <boost/lexical_cast.hpp>

#include "client/cybozu/detail/DomLookup.h"

namespace Qmsy::API::detail {

bool flagAttribute(const Poco::XML::Node* node, const std::string& name) {
    // "true" or "01" reads as false; only the exact text "1" is true.
    return attributeOf(node, name) == "1";
}

uint32_t numberAttribute(const Poco::XML::Node* node, const std::string& name) {
    const std::string text = attributeOf(node, name);
    // Example: "" gives 0 and "12" gives 12, while "1.5" throws bad_lexical_cast.
    return text.empty() ? 0 : boost::lexical_cast<uint32_t>(text);
}

}  // namespace Qmsy::API::detail
