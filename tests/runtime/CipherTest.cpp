/*
 * Checks the string cipher against an independent AES-128-CTR built on OpenSSL, then its edge
 * cases: empty input, a key under 16 bytes, the escaping of NUL bytes in stored ciphertext, and
 * the refusal to store a ciphertext that would not read back. It also checks the Base64 encoder's
 * line layout and a decode through runFilter. The helper plainFor builds plain texts whose
 * ciphertext holds chosen bytes, by XOR with a keystream taken from enciphering zeros.
 */
#include "runtime/Cipher.h"

#include <cryptopp/base64.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <memory>

#include "runtime/Exception.h"

using Qmsy::base64Encode;
using Qmsy::decryptString;
using Qmsy::encryptForStorage;
using Qmsy::encryptString;
using Qmsy::runFilter;

namespace {

// Exactly 16 bytes, the shortest key accepted; KEY32 begins with the same 16 bytes, which the
// equality check at the end of the first test relies on.
const std::string KEY16 = "0123456789abcdef";
const std::string KEY32 = "0123456789abcdefGHIJKLMNOPQRSTUV";

// AES-128-CTR from OpenSSL with key and counter block both the first 16 key bytes.
std::string referenceCtr(const std::string& input, const std::string& key) {
    // The deleter frees the context on every return path.
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        EVP_CIPHER_CTX_free);
    const auto* k = reinterpret_cast<const unsigned char*>(key.data());
    // The same 16 key bytes serve as key and as initial counter block, so each key gives one fixed
    // keystream.
    EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_ctr(), nullptr, k, k);
    // One block of spare room for Final; CTR is a stream mode, so n + tail equals the input size
    // and the resize trims the spare block.
    std::string out(input.size() + 16, '\0');
    int n = 0;
    EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &n,
                      reinterpret_cast<const unsigned char*>(input.data()),
                      static_cast<int>(input.size()));
    int tail = 0;
    EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + n, &tail);
    out.resize(static_cast<std::size_t>(n + tail));
    return out;
}

// Deterministic lowercase letters followed by the seed's digits, so the length is `length` plus
// the digit count; e.g. sample(1, 100) starts 'f' ((31) % 26 = 5), then 'm' ((31 + 7) % 26 = 12),
// and is 101 bytes long.
std::string sample(int seed, std::size_t length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
        text += static_cast<char>('a' + (seed * 31 + static_cast<int>(i) * 7) % 26);
    }
    return text + std::to_string(seed);
}

// True when the bytes hold a backslash followed by the character '0', the pair that an escaped
// read turns into something other than those two bytes.
bool hasEscapeLookalike(const std::string& bytes) {
    return bytes.find("\\0") != std::string::npos;
}

TEST(CipherTest, AgreesWithAnIndependentAesCtr) {
    // One byte, exactly one block, one block plus a byte (crossing a counter step), a long text,
    // and a NUL kept inside by the explicit length of 10.
    const std::string plains[] = {"p",
                                  "password",
                                  std::string(16, 'A'),
                                  std::string(17, 'B'),
                                  sample(1, 100),
                                  std::string("nul\0inside", 10)};
    for (const std::string& key : {KEY16, KEY32}) {
        for (const std::string& plain : plains) {
            const std::string enciphered = encryptString(plain, key, false);
            EXPECT_EQ(referenceCtr(plain, key), enciphered) << plain;
            // CTR adds no padding, so ciphertext and plain text have the same length.
            EXPECT_EQ(plain.size(), enciphered.size());
            EXPECT_EQ(plain, decryptString(enciphered, key, false));
        }
    }
    // Only the first 16 key bytes count.
    EXPECT_EQ(encryptString("secret", KEY16, false), encryptString("secret", KEY32, false));
    // With a fixed counter block, enciphering is deterministic: the same text and key always give
    // the same bytes.
    EXPECT_EQ(encryptString("secret", KEY16, true), encryptString("secret", KEY16, true));
}

TEST(CipherTest, EmptyInputGivesEmptyOutputWhateverTheKey) {
    // Empty input comes back empty before the key is judged, so even a short or empty key raises
    // nothing here.
    for (const std::string& key : {KEY16, std::string("short"), std::string()}) {
        EXPECT_EQ("", encryptString("", key, true));
        EXPECT_EQ("", encryptString("", key, false));
        EXPECT_EQ("", decryptString("", key, true));
        EXPECT_EQ("", decryptString("", key, false));
    }
}

TEST(CipherTest, ShortKeyIsRefused) {
    try {
        // The key is 15 bytes, one short of the minimum.
        encryptString("secret", "fifteen-bytes!!", true);
        FAIL() << "a 15-byte key was accepted";
    } catch (const Qmsy::QmsyException& e) {
        EXPECT_EQ("The cipher key must hold at least 16 bytes.", e.message());
    }
    EXPECT_THROW(decryptString("x", "short", false), Qmsy::QmsyException);
}

// A plain text whose ciphertext holds `wanted` at `offset`: CTR ciphertext is
// the plain text XOR a keystream fixed by the key.
std::string plainFor(const std::string& wanted, std::size_t offset, const std::string& key) {
    // Enciphering zeros yields the bare keystream, since 0 XOR k = k; setting plain[i] = k[i] ^
    // w[i] makes ciphertext byte i equal w[i]. The plain text is 33 bytes (32 letters plus "3"),
    // so offset + wanted.size() must not exceed 33.
    std::string plain = sample(3, 32);
    const std::string keystream = encryptString(std::string(plain.size(), '\0'), key, false);
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        plain[offset + i] = static_cast<char>(keystream[offset + i] ^ wanted[i]);
    }
    return plain;
}

TEST(CipherTest, NulBytesAreEscapedAndComeBack) {
    // The wanted bytes put NULs at ciphertext offsets 5, 7 and 8, hence the count of 3 checked
    // next.
    const std::string plain = plainFor(std::string("\0x\0\0", 4), 5, KEY16);
    const std::string raw = encryptString(plain, KEY16, false);
    ASSERT_EQ(3, std::count(raw.begin(), raw.end(), '\0'));
    // Without a backslash-'0' pair in the raw bytes, the escaped form reads back unambiguously.
    ASSERT_FALSE(hasEscapeLookalike(raw));

    const std::string escaped = encryptString(plain, KEY16, true);
    EXPECT_EQ(std::string::npos, escaped.find('\0'));
    // Each NUL grows by one byte when escaped: three NULs make the escaped form 3 bytes longer.
    EXPECT_EQ(raw.size() + 3, escaped.size());
    EXPECT_EQ(plain, decryptString(escaped, KEY16, true));
    // When the escaped ciphertext reads back, storage gives exactly that escaped ciphertext.
    EXPECT_EQ(escaped, encryptForStorage(plain, KEY16));
}

TEST(CipherTest, UnescapeKeepsOtherBackslashes) {
    // A backslash before anything but "0", or standing last, is copied.
    const std::string raw = std::string("a\\1b\\", 5);
    // The text is fed in as ciphertext; equal results with and without unescaping show that "\1"
    // and a final lone backslash pass through untouched.
    const std::string plain = decryptString(raw, KEY16, false);
    EXPECT_EQ(plain, decryptString(raw, KEY16, true));
}

TEST(CipherTest, StorageRefusesACiphertextThatWouldNotReadBack) {
    // Places a backslash-'0' pair at ciphertext offset 10, which the escaped read misreads, so the
    // round trip checked next differs.
    const std::string plain = plainFor("\\0", 10, KEY16);
    ASSERT_TRUE(hasEscapeLookalike(encryptString(plain, KEY16, false)));
    EXPECT_NE(plain, decryptString(encryptString(plain, KEY16, true), KEY16, true));
    try {
        encryptForStorage(plain, KEY16);
        FAIL() << "a value that does not read back was accepted";
    } catch (const Qmsy::QmsyException& e) {
        EXPECT_EQ("The value cannot be stored: its enciphered form would not read back.",
                  e.message());
    }
}

// Every 72 characters end a line and the output always ends with a newline, even for empty input.
// 54 bytes give exactly 72 characters (54 / 3 * 4); 55 bytes give 72, a newline, "YQ==" for the
// last byte and a newline, 78 in all.
TEST(Base64Test, LinesOf72WithATrailingLineEnd) {
    const struct {
        std::string data;
        std::string expected;
    } cases[] = {
        {"", "\n"},
        {"abc", "YWJj\n"},
        {"ab", "YWI=\n"},
        {std::string(54, 'a'), std::string(72, 'x') + "\n"},
        {std::string(55, 'a'), std::string(72, 'x') + "\nYQ==\n"},
    };
    for (const auto& c : cases) {
        const std::string out = base64Encode(c.data);
        ASSERT_EQ(c.expected.size(), out.size()) << c.data.size();
        // The 'x' placeholders stand for characters not compared; those cases check only the
        // length and the newline positions.
        if (c.expected.find('x') == std::string::npos) {
            EXPECT_EQ(c.expected, out);
        } else {
            EXPECT_EQ('\n', out[72]);
            EXPECT_EQ('\n', out.back());
        }
    }
}

TEST(Base64Test, DecoderThroughRunFilterRoundTripsTheCipher) {
    const std::string plain = "state:12345";
    std::string encoded = base64Encode(encryptString(plain, KEY32, false));
    // The newlines are removed, and characters outside the alphabet are appended, to show the
    // decoder needs neither line breaks nor a clean input.
    encoded.erase(std::remove(encoded.begin(), encoded.end(), '\n'), encoded.end());
    encoded += "!*";  // characters outside the alphabet are skipped
    const std::string decoded =
        runFilter(reinterpret_cast<const uint8_t*>(encoded.data()),
                  static_cast<uint32_t>(encoded.size()), new CryptoPP::Base64Decoder);
    EXPECT_EQ(plain, decryptString(decoded, KEY32, false));
}

}  // namespace
