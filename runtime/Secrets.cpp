/*
 * Produces random secrets from getrandom and SHA-256 or HMAC-SHA-256 digests from Crypto++, giving
 * each as lower-case hexadecimal through lowerHex. bytesOfHex, built on hexDigitValue, turns such
 * hexadecimal back into bytes. sameSecret compares two strings without stopping at the first
 * differing byte.
 */
#include "runtime/Secrets.h"

#include <cryptopp/hmac.h>
#include <cryptopp/sha.h>
#include <sys/random.h>

#include <cerrno>
#include <system_error>
#include <vector>

namespace Qmsy {

std::string lowerHex(const uint8_t* bytes, std::size_t size) {
    static const char DIGITS[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * size);
    for (std::size_t i = 0; i < size; ++i) {
        // The high nibble comes first, so byte 0x3A gives "3a".
        hex += DIGITS[bytes[i] >> 4];
        hex += DIGITS[bytes[i] & 0x0F];
    }
    return hex;
}

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

bool bytesOfHex(const std::string& hex, std::string& bytes) {
    // Rejecting an odd length first keeps hex[i + 1] in range on every pass.
    if (hex.size() % 2 != 0) {
        return false;
    }
    std::string decoded;
    decoded.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = hexDigitValue(hex[i]);
        const int low = hexDigitValue(hex[i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        // For example, '4' and 'F' give 4 * 16 + 15 = 79, the byte 0x4F.
        decoded += static_cast<char>(high * 16 + low);
    }
    // Decoding into a local and assigning only here leaves `bytes` unchanged when a later pair is
    // invalid.
    bytes = decoded;
    return true;
}

void fillRandom(uint8_t* bytes, std::size_t size) {
    std::size_t filled = 0;
    while (filled < size) {
        // getrandom may return fewer bytes than asked, so the loop goes on from `filled`. A call
        // cut short by a signal with nothing read is retried.
        const ssize_t n = getrandom(bytes + filled, size - filled, 0);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::system_error(errno, std::generic_category(), "getrandom");
        }
        filled += static_cast<std::size_t>(n);
    }
}

std::string randomHex(std::size_t size) {
    std::vector<uint8_t> bytes(size);
    fillRandom(bytes.data(), bytes.size());
    return lowerHex(bytes.data(), bytes.size());
}

bool sameSecret(const std::string& presented, const std::string& expected) noexcept {
    if (presented.size() != expected.size()) {
        return false;
    }
    unsigned char difference = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // OR-ing each XOR keeps any differing bit with no early return, so every byte of
        // `expected` is visited.
        difference |= static_cast<unsigned char>(presented[i] ^ expected[i]);
    }
    return difference == 0;
}

std::string digestHex(const std::string& text) {
    CryptoPP::byte digest[CryptoPP::SHA256::DIGESTSIZE];
    CryptoPP::SHA256().CalculateDigest(digest, reinterpret_cast<const CryptoPP::byte*>(text.data()),
                                       text.size());
    return lowerHex(digest, sizeof(digest));
}

std::string keyedDigestHex(const std::string& key, const std::string& text) {
    CryptoPP::HMAC<CryptoPP::SHA256> hmac(reinterpret_cast<const CryptoPP::byte*>(key.data()),
                                          key.size());
    CryptoPP::byte digest[CryptoPP::HMAC<CryptoPP::SHA256>::DIGESTSIZE];
    hmac.CalculateDigest(digest, reinterpret_cast<const CryptoPP::byte*>(text.data()), text.size());
    return lowerHex(digest, sizeof(digest));
}

}  // namespace Qmsy
