/*
 * Enciphers strings with AES in counter mode through Crypto++ filter chains. It can escape NUL
 * bytes so the result can travel as text, and it encodes and decodes Base64 through the same
 * runFilter helper. encryptForStorage deciphers its own output before returning it, so a
 * ciphertext the escape cannot carry is refused.
 */
#include "runtime/Cipher.h"

#include <cryptopp/aes.h>
#include <cryptopp/base64.h>
#include <cryptopp/filters.h>
#include <cryptopp/modes.h>

#include <memory>

#include "runtime/Exception.h"

namespace Qmsy {

namespace {

constexpr std::size_t KEY_LENGTH = CryptoPP::AES::DEFAULT_KEYLENGTH;  // 16 bytes

const CryptoPP::byte* keyMaterial(const std::string& key) {
    if (key.size() < KEY_LENGTH) {
        throw Qmsy::QmsyException("The cipher key must hold at least 16 bytes.");
    }
    // The pointer aliases the key's buffer, so the key string must stay alive and unchanged while
    // the cipher is keyed from it.
    return reinterpret_cast<const CryptoPP::byte*>(key.data());
}

// CTR mode is its own inverse: the same keystream enciphers and deciphers.
std::string applyCtr(const std::string& input, const std::string& key) {
    const CryptoPP::byte* material = keyMaterial(key);
    CryptoPP::CTR_Mode<CryptoPP::AES>::Encryption cipher;
    // Deciphering must rebuild this exact keystream, so the key and the counter block must match
    // on both sides.
    cipher.SetKeyWithIV(material, KEY_LENGTH, material, KEY_LENGTH);
    // The filter refers to `cipher`, and runFilter completes the whole pass before returning,
    // while `cipher` is still alive.
    return runFilter(reinterpret_cast<const uint8_t*>(input.data()),
                     static_cast<uint32_t>(input.size()),
                     new CryptoPP::StreamTransformationFilter(cipher));
}

}  // namespace

std::string encryptString(const std::string& plain, const std::string& key, bool escape) {
    if (plain.empty()) {
        return std::string();
    }
    const std::string enciphered = applyCtr(plain, key);
    if (!escape) {
        return enciphered;
    }
    std::string escaped;
    escaped.reserve(enciphered.size() + 8);
    for (const char c : enciphered) {
        // Example: the bytes 'A', NUL, 'B' become the four characters A, backslash, 0, B.
        if (c == '\0') {
            escaped += "\\0";
        } else {
            escaped += c;
        }
    }
    return escaped;
}

std::string decryptString(const std::string& enciphered, const std::string& key, bool unescape) {
    if (enciphered.empty()) {
        return std::string();
    }
    if (!unescape) {
        return applyCtr(enciphered, key);
    }
    std::string raw;
    raw.reserve(enciphered.size());
    for (std::size_t i = 0; i < enciphered.size(); ++i) {
        // A backslash without a following "0" stays as it is, including one at the very end.
        if (enciphered[i] == '\\' && i + 1 < enciphered.size() && enciphered[i + 1] == '0') {
            raw += '\0';
            ++i;
        } else {
            raw += enciphered[i];
        }
    }
    return applyCtr(raw, key);
}

std::string encryptForStorage(const std::string& plain, const std::string& key) {
    const std::string stored = encryptString(plain, key, true);
    // A ciphertext that already holds a backslash followed by "0" would turn into a NUL on
    // reading. Deciphering once more detects that, at the cost of a second pass.
    if (decryptString(stored, key, true) != plain) {
        throw Qmsy::QmsyException(
            "The value cannot be stored: its enciphered form would not read back.");
    }
    return stored;
}

std::string base64Encode(const std::string& data) {
    return runFilter(reinterpret_cast<const uint8_t*>(data.data()),
                     static_cast<uint32_t>(data.size()),
                     new CryptoPP::Base64Encoder(nullptr, true, 72));
}

std::string base64Decode(const std::string& text) {
    return runFilter(reinterpret_cast<const uint8_t*>(text.data()),
                     static_cast<uint32_t>(text.size()), new CryptoPP::Base64Decoder);
}

std::string runFilter(const uint8_t* data, uint32_t length,
                      CryptoPP::BufferedTransformation* filter) {
    // The filter stays owned until it is handed over, so it is freed if attaching the sink throws.
    std::unique_ptr<CryptoPP::BufferedTransformation> owned(filter);
    std::string result;
    owned->Attach(new CryptoPP::StringSink(result));
    // The source takes over the filter and flushes it at the end of the message.
    CryptoPP::StringSource source(data, length, true, owned.release());
    return result;
}

}  // namespace Qmsy
