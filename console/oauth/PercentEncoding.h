// Percent-encoding of the values the OAuth peers receive in URLs and forms.
#pragma once

#include <string>

namespace Qmsy::OAuth {

// Every byte of `value` but the unreserved characters of RFC 3986 (letters, digits, "-",
// ".", "_", "~") and those in `alsoKept` written "%" and two upper-case hexadecimal digits,
// bytes taken as unsigned (a NUL byte gives "%00").
std::string percentEncoded(const std::string& value, const std::string& alsoKept = "");

}  // namespace Qmsy::OAuth
