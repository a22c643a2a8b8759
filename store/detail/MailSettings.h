// Reading the alert-mail settings' texts: flags, the port number, the authentication method.
#pragma once

#include <cstdint>
#include <string>

namespace Qmsy::Service::detail {

// The system service's code of a key of section "MAIL": "MAIL." followed by the key.
std::string mailCode(const char* key);

// True when `value`, upper-cased byte by byte, is exactly "TRUE", "YES" or "Y" (nothing is
// trimmed, so " Y" and "1" are off).
bool isFlagOn(const std::string& value);

// The port of `value`: trimmed of white space at both ends, read as a 32-bit signed number
// (an optional sign, then decimal digits only), and cut to its low 16 bits. Anything else,
// the empty text and numbers beyond the 32-bit range give 25.
uint16_t portOf(const std::string& value);

// The SMTP login-method codes, those of the mail library's client session (checked where the
// mail is sent).
constexpr int32_t AUTH_NONE = 0;
constexpr int32_t AUTH_CRAM_MD5 = 1;
constexpr int32_t AUTH_CRAM_SHA1 = 2;
constexpr int32_t AUTH_LOGIN = 3;
constexpr int32_t AUTH_PLAIN = 4;

// The login-method code of the SMTP client session for a method name in any case: 1
// CRAM-MD5, 2 CRAM-SHA1, 3 LOGIN, 4 PLAIN; 0 (none) for every other text.
int32_t authMethodOf(const std::string& value);
// "NONE", "CRAM_MD5", "CRAM_SHA1", "LOGIN" or "PLAIN" for the codes 0 to 4; "NONE" otherwise.
std::string authMethodName(int32_t method);

}  // namespace Qmsy::Service::detail
