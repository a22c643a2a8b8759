#include "runtime/Ms932.h"

#include <gtest/gtest.h>

namespace {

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
        EXPECT_EQ(c.ms932, toMs932(c.utf8)) << c.utf8;
        EXPECT_EQ(c.utf8, fromMs932(c.ms932)) << c.utf8;
    }
}

TEST(Ms932Test, JapaneseRoundTrips) {
    const std::string text = "認証に失敗しました。オプションメニュー経由で再度遷移してください。";
    const std::string ms932 = toMs932(text);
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
    ASSERT_GE(out.size(), 3u);
    EXPECT_EQ('a', out.front());
    EXPECT_EQ('b', out.back());
    EXPECT_EQ(std::string::npos, out.find("\xF0\x9F"));
}

}  // namespace
