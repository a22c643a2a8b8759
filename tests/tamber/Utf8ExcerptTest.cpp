/*
 * A single table-driven test checks that utf8Excerpt keeps the first `count` characters of a text.
 * Each lead byte starts a new character, and continuation or stray bytes go along with the
 * character they follow. Inputs shorter than `count`, or cut off partway through a character, are
 * kept whole.
 */
#include "client/tamber/detail/Utf8Excerpt.h"

#include <gtest/gtest.h>

namespace {

using Qmsy::API::detail::utf8Excerpt;

std::string repeated(const std::string& text, size_t times) {
    std::string result;
    for (size_t i = 0; i < times; ++i) {
        result += text;
    }
    return result;
}

TEST(Utf8ExcerptTest, CountsCharactersByTheirLeadBytes) {
    const std::string kanji = "漢";
    // In the stray-bytes case, a count of 3 keeps a, b and c along with the \x80 and \xFF bytes,
    // so those bytes count as no character.
    const struct {
        const char* name;
        std::string text;
        size_t count;
        std::string expected;
    } cases[] = {
        {"empty", "", 50, ""},
        {"shorter", "abc", 50, "abc"},
        {"60 three-byte characters", repeated(kanji, 60), 50, repeated(kanji, 50)},
        {"mixed widths", "a\xC3\xA9" + kanji + "\xF0\x9F\x98\x80z", 4,
         "a\xC3\xA9" + kanji + "\xF0\x9F\x98\x80"},
        {"stray bytes are not counted",
         "\x80\x80"
         "ab\xFF"
         "cd",
         3,
         "\x80\x80"
         "ab\xFF"
         "c"},
        {"stray bytes after the last character stay", "ab\x80\x80", 2, "ab\x80\x80"},
        {"a character cut by the end", "ab\xE6\xBC", 3, "ab\xE6\xBC"},
        {"five- and six-byte leads", "\xF8\x80\x80\x80\x80\xFC\x80\x80\x80\x80\x80x", 2,
         "\xF8\x80\x80\x80\x80\xFC\x80\x80\x80\x80\x80"},
    };
    // The case name is added to each failure message to show which row failed.
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, utf8Excerpt(c.text, c.count)) << c.name;
    }
}

}  // namespace
