// Log lines and messages of the clients filled in printf style.
#pragma once

#include <boost/format.hpp>
#include <string>

namespace Qmsy::Outbound {

// `pattern` ("USERSID[%d] ... %s") with its directives filled with `values` in order.
// Throws boost::io::format_error when the count of values does not match the pattern.
template <class... Values>
std::string formatLine(const std::string& pattern, const Values&... values) {
    boost::format format(pattern);
    (void)(format % ... % values);
    return format.str();
}

}  // namespace Qmsy::Outbound
