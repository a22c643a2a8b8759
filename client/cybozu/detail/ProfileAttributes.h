// The attribute kinds of the schedule profiles: flags and numbers.
#pragma once

#include <Poco/DOM/Node.h>

#include <cstdint>
#include <string>

namespace Qmsy::API::detail {

// True exactly when the attribute is "1".
bool flagAttribute(const Poco::XML::Node* node, const std::string& name);

// 0 for an empty or missing attribute; otherwise the whole text as an unsigned 32-bit number
// (an optional sign, "-" negating modulo 2^32). Throws boost::bad_lexical_cast for any other
// text or a value beyond 32 bits.
uint32_t numberAttribute(const Poco::XML::Node* node, const std::string& name);

}  // namespace Qmsy::API::detail
