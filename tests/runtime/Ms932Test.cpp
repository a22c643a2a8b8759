/*
 * Checks toMs932 and fromMs932 against a short table of fixed byte pairs and, exhaustively,
 * against glibc's iconv used as an independent oracle. The Iconv wrapper owns one conversion
 * descriptor and converts a whole string in one call. utf8Of builds the UTF-8 for one code point,
 * and hex renders bytes for failure messages. Further tests pin down best-fit characters, control
 * bytes, round trips, truncation at the first NUL and substitution of unmappable characters.
 */
#include "runtime/Ms932.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdio>
#include <memory>
#include <vector>

using Qmsy::fromMs932;
using Qmsy::toMs932;

namespace {

// glibc's iconv, an independent implementation of code page 932 ("CP932").
class Iconv {
  public:
    // iconv_open returns (iconv_t)-1 on failure; valid() tests for that value, and the destructor
    // closes the descriptor only when it opened.
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv() {
        if (valid()) {
            iconv_close(cd_);
        }
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // The whole input converted; false when iconv refuses any of it.
    bool convert(const std::string& input, std::string& output) {
        // Resets the descriptor's shift state so an earlier failed conversion cannot affect this
        // one.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        // Four output bytes per input byte, plus slack, gives a single call room enough, since a
        // character here takes at most three bytes of UTF-8.
        std::vector<char> buffer(input.size() * 4 + 16);
        char* in = const_cast<char*>(input.data());
        size_t inLeft = input.size();
        char* out = buffer.data();
        size_t outLeft = buffer.size();
        // A partial conversion (inLeft not zero) counts as a refusal too, and the closing call
        // with null input flushes any pending shift sequence.
        if (iconv(cd_, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1) || inLeft != 0 ||
            iconv(cd_, nullptr, nullptr, &out, &outLeft) == static_cast<size_t>(-1)) {
            return false;
        }
        // out has advanced past the written bytes, so out minus the buffer start is the output
        // length.
        output.assign(buffer.data(), static_cast<size_t>(out - buffer.data()));
        return true;
    }

  private:
    iconv_t cd_;
};

// Covers code points up to U+FFFF only, and callers skip surrogates; for example U+FF5E gives 0xEF
// 0xBD 0x9E, the first non-ASCII table entry.
std::string utf8Of(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

std::string hex(const std::string& bytes) {
    std::string text;
    // Three characters plus the terminator fit in piece.
    char piece[4];
    for (const unsigned char b : bytes) {
        std::snprintf(piece, sizeof piece, "%02X ", b);
        text += piece;
    }
    return text;
}

TEST(Ms932Test, KnownWindows31jBytes) {
    const struct {
        const char* utf8;
        const char* ms932;
    } cases[] = {
        {"", ""},
        {"plain ASCII 123", "plain ASCII 123"},
        {"\xEF\xBD\x9E", "\x81\x60"},                      // ～ FULLWIDTH TILDE
        {"\xE2\x91\xA0", "\x87\x40"},                      // ① CIRCLED DIGIT ONE
        {"\xE3\x82\xBD", "\x83\x5C"},                      // ソ (trail byte 0x5C)
        {"\xE8\xA1\xA8", "\x95\x5C"},                      // 表 (trail byte 0x5C)
        {"\xE6\x97\xA5\xE6\x9C\xAC", "\x93\xFA\x96\x7B"},  // 日本
        {"\xEF\xBD\xB1", "\xB1"},                          // ｱ half-width katakana
    };
    for (const auto& c : cases) {
        // Each pair is checked in both directions, so every case must round-trip exactly.
        EXPECT_EQ(c.ms932, toMs932(c.utf8)) << c.utf8;
        EXPECT_EQ(c.utf8, fromMs932(c.ms932)) << c.utf8;
    }
}

// Every character of the Basic Multilingual Plane that glibc's CP932 maps gives glibc's bytes.
TEST(Ms932Test, EveryBmpCharacterEncodesAsGlibcCp932Does) {
    Iconv oracle("CP932", "UTF-8");
    ASSERT_TRUE(oracle.valid());
    int mapped = 0;
    int differing = 0;
    // Starts at 1 because input ends at the first NUL; surrogates are skipped because they are not
    // characters on their own.
    for (char32_t c = 1; c <= 0xFFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) {
            continue;
        }
        std::string expected;
        if (!oracle.convert(utf8Of(c), expected)) {
            continue;
        }
        ++mapped;
        const std::string actual = toMs932(utf8Of(c));
        // All differences are counted, but only the first 20 are reported, to keep the output
        // readable.
        if (actual != expected && ++differing <= 20) {
            ADD_FAILURE() << "U+" << std::hex << static_cast<uint32_t>(c) << ": " << hex(actual)
                          << "instead of " << hex(expected);
        }
    }
    EXPECT_EQ(0, differing);
    // Guards against an oracle that maps almost nothing and so would pass trivially.
    EXPECT_GT(mapped, 7000);
}

// Every one- and two-byte sequence that glibc's CP932 reads whole gives glibc's characters
// (sequences holding a NUL byte are left out: the input ends there).
TEST(Ms932Test, EveryOneAndTwoByteSequenceDecodesAsGlibcCp932Does) {
    Iconv oracle("UTF-8", "CP932");
    ASSERT_TRUE(oracle.valid());
    int valid = 0;
    int differing = 0;
    for (int first = 1; first <= 0xFF; ++first) {
        // A second byte of -1 means no second byte, so every one-byte sequence is tried as well.
        for (int second = -1; second <= 0xFF; ++second) {
            if (second == 0) {
                continue;
            }
            std::string bytes(1, static_cast<char>(first));
            if (second > 0) {
                bytes += static_cast<char>(second);
            }
            std::string expected;
            if (!oracle.convert(bytes, expected)) {
                continue;
            }
            ++valid;
            const std::string actual = fromMs932(bytes);
            if (actual != expected && ++differing <= 20) {
                ADD_FAILURE() << hex(bytes) << "gives " << hex(actual) << "instead of "
                              << hex(expected);
            }
        }
    }
    EXPECT_EQ(0, differing);
    EXPECT_GT(valid, 20000);
}

TEST(Ms932Test, BestFitCharactersAndControlsInText) {
    // 〜 WAVE DASH between two names, the controls IBM's table swaps, and an invalid lead
    // byte before 0x7F.
    EXPECT_EQ("\x8e\x52\x93\x63\x81\x60\x97\xe9\x96\xd8", toMs932("山田〜鈴木"));
    // These control bytes must pass through unchanged in both directions.
    EXPECT_EQ("a\x1a\x1c\x7f", toMs932("a\x1a\x1c\x7f"));
    EXPECT_EQ("a\x1a\x1c\x7f", fromMs932("a\x1a\x1c\x7f"));
    // 0x81 followed by 0x7F is not a valid pair, so the lead byte alone becomes 0x1A while 0x7F
    // and b are kept.
    EXPECT_EQ(
        "a\x1a\x7f"
        "b",
        fromMs932("a\x81\x7f"
                  "b"));
}

TEST(Ms932Test, JapaneseRoundTrips) {
    const std::string text = "認証に失敗しました。オプションメニュー経由で再度遷移してください。";
    const std::string ms932 = toMs932(text);
    // Non-ASCII text must change bytes, so an identity conversion cannot pass.
    EXPECT_NE(text, ms932);
    EXPECT_EQ(text, fromMs932(ms932));
}

TEST(Ms932Test, InputEndsAtTheFirstNul) {
    EXPECT_EQ("ab", toMs932(std::string("ab\0cd", 5)));
    EXPECT_EQ("ab", fromMs932(std::string("ab\0cd", 5)));
}

TEST(Ms932Test, UnmappableCharacterBecomesTheSubstitute) {
    const std::string out = toMs932(
        "a\xF0\x9F\x98\x80"
        "b");  // a, an emoji, b
    // Only a and b are pinned down; the substitute's bytes and length are left open, but the
    // emoji's UTF-8 lead bytes must not survive.
    ASSERT_GE(out.size(), 3u);
    EXPECT_EQ('a', out.front());
    EXPECT_EQ('b', out.back());
    EXPECT_EQ(std::string::npos, out.find("\xF0\x9F"));
}

}  // namespace
