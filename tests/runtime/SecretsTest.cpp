#include "runtime/Secrets.h"

#include <gtest/gtest.h>

#include <set>

using Qmsy::bytesOfHex;
using Qmsy::digestHex;
using Qmsy::keyedDigestHex;
using Qmsy::randomHex;
using Qmsy::sameSecret;

namespace {

TEST(SecretsTest, KeyedDigestIsHmacSha256) {
    // RFC 4231, test cases 1 and 2.
    EXPECT_EQ("b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7",
              keyedDigestHex(std::string(20, '\x0b'), "Hi There"));
    EXPECT_EQ("5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843",
              keyedDigestHex("Jefe", "what do ya want for nothing?"));
    EXPECT_NE(keyedDigestHex("k", "page=acs&uid=12"), keyedDigestHex("k", "page=acs&uid=13"));
}

TEST(SecretsTest, DigestIsSha256) {
    // FIPS 180-2 examples.
    EXPECT_EQ("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855", digestHex(""));
    EXPECT_EQ("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", digestHex("abc"));
}

TEST(SecretsTest, SameSecretComparesWholeTexts) {
    const std::vector<std::tuple<std::string, std::string, bool>> cases = {
        {"abc", "abc", true},
        {"", "", true},
        {"abd", "abc", false},
        {"ab", "abc", false},
        {"abcd", "abc", false},
        {"", "abc", false},
        {std::string("a\0c", 3), std::string("a\0d", 3), false},
    };
    for (const auto& [presented, expected, same] : cases) {
        EXPECT_EQ(same, sameSecret(presented, expected)) << presented << " / " << expected;
    }
}

TEST(SecretsTest, RandomHexIsFreshLowerCaseHex) {
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i) {
        const std::string text = randomHex(16);
        ASSERT_EQ(32u, text.size());
        EXPECT_EQ(std::string::npos, text.find_first_not_of("0123456789abcdef")) << text;
        seen.insert(text);
    }
    EXPECT_EQ(64u, seen.size());
}

TEST(SecretsTest, HexGivesItsBytesBack) {
    const std::string bytes("\x00\x7f\x80\xff \x83J", 6);
    std::string read = "kept";
    ASSERT_TRUE(
        bytesOfHex(Qmsy::lowerHex(reinterpret_cast<const uint8_t*>(bytes.data()), 6), read));
    EXPECT_EQ(bytes, read);
    ASSERT_TRUE(bytesOfHex("4A4b", read));
    EXPECT_EQ("JK", read);
    ASSERT_TRUE(bytesOfHex("", read));
    EXPECT_EQ("", read);
    for (const std::string& bad : {std::string("abc"), std::string("zz"), std::string("0g"),
                                   std::string("+1"), std::string("a\0", 2)}) {
        read = "kept";
        EXPECT_FALSE(bytesOfHex(bad, read)) << bad;
        EXPECT_EQ("kept", read) << bad;
    }
}

}  // namespace
