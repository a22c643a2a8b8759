// Percent-encoding of the values other systems receive in URLs, forms and cookies.
#pragma once

#include <string>

namespace Qmsy {

// Every byte of `value` but the unreserved characters of RFC 3986 (letters, digits, "-",
// ".", "_", "~") and those in `alsoKept` written "%" and two upper-case hexadecimal digits,
// bytes taken as unsigned (a NUL byte gives "%00").
std::string percentEncoded(const std::string& value, const std::string& alsoKept = "");

}  // namespace Qmsy
