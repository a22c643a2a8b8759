// The request body as the log may show it.
#pragma once

#include <string>

namespace Qmsy::API::detail {

// `xml` with the content of every element whose local name is "Password", whatever its
// prefix, replaced by "********"; the rest written back as it was read (declaration kept,
// no indentation added). Text that cannot be read as XML gives "(unreadable body)".
std::string maskPasswords(const std::string& xml);

}  // namespace Qmsy::API::detail
