// AES-128-CTR cipher for stored secrets, its NUL escape, and Base64.
#pragma once

#include <cstdint>
#include <string>

namespace CryptoPP {
class BufferedTransformation;
}

namespace Qmsy {

// Key and initial counter block are both the first 16 bytes of `key`; bytes
// after the 16th are ignored. Both throw Qmsy::QmsyException when the key holds
// fewer than 16 bytes; empty input gives empty output without a key check.
//
// `escape` writes each NUL byte of the ciphertext as backslash and "0".
std::string encryptString(const std::string& plain, const std::string& key, bool escape);
// `unescape` turns each backslash followed by "0" back into a NUL byte first.
std::string decryptString(const std::string& enciphered, const std::string& key, bool unescape);

// The escaped ciphertext of `plain`, for values that are stored. Throws
// Qmsy::QmsyException when that ciphertext would not decipher back to `plain`
// (it holds a backslash followed by "0"), so such a value is never stored.
std::string encryptForStorage(const std::string& plain, const std::string& key);

// Standard Base64 with "=" padding, a line end after every 72 characters when
// more follow, and one at the very end (the empty input gives "\n").
std::string base64Encode(const std::string& data);
// Standard Base64 read leniently through runFilter and Crypto++'s decoder: every character
// outside the alphabet ("=", blanks, line ends included) is skipped and bits left over at
// the end that do not fill a byte are dropped. Never fails.
std::string base64Decode(const std::string& text);

// Pumps the bytes through `filter` and returns all of its output. Takes
// ownership of `filter`, whose output must not be attached yet. Exceptions of
// the filter reach the caller.
std::string runFilter(const uint8_t* data, uint32_t length,
                      CryptoPP::BufferedTransformation* filter);

}  // namespace Qmsy
