// Random secrets from the operating system, their comparison, digests and bytes as hexadecimal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Qmsy {

// Fills `bytes` from the kernel's random source (the one behind /dev/urandom). Throws
// std::system_error when that source cannot be read.
void fillRandom(uint8_t* bytes, std::size_t size);

// The `size` bytes at `bytes` as lower-case hexadecimal (2 * size characters).
std::string lowerHex(const uint8_t* bytes, std::size_t size);

// The value of the hexadecimal digit `c` (either case), or -1 for any other character.
int hexDigitValue(char c);

// The bytes that `hex` writes two hexadecimal digits (either case) each; false, leaving
// `bytes` alone, when it holds anything else or an odd number of digits.
bool bytesOfHex(const std::string& hex, std::string& bytes);

// `size` random bytes as lower-case hexadecimal (2 * size characters). Throws as fillRandom.
std::string randomHex(std::size_t size);

// Whether the two texts are equal, taking the same time for every text of the length of
// `expected` whatever the bytes (the length itself is no secret). For comparing a presented
// secret with the kept one.
bool sameSecret(const std::string& presented, const std::string& expected) noexcept;

// SHA-256 of `text`, as 64 lower-case hexadecimal characters.
std::string digestHex(const std::string& text);

// HMAC-SHA-256 of `text` under `key`, as 64 lower-case hexadecimal characters.
std::string keyedDigestHex(const std::string& key, const std::string& text);

}  // namespace Qmsy
