// Escaping of iCalendar TEXT values.
#include "ical/TextEscaping.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

namespace {

std::string escaped(const std::string& text) {
    std::ostringstream os;
    iCal::writeEscapedText(os, text);
    return os.str();
}

TEST(TextEscapingTest, WritesLineEndsAndSeparatorsEscaped) {
    // CR and LF become \r and \n; semicolon, comma and backslash get a backslash; colon and double
    // quote are written unchanged.
    EXPECT_EQ("a\\r\\nb\\;c\\,d\\\\e:f\"g", escaped("a\r\nb;c,d\\e:f\"g"));
}

TEST(TextEscapingTest, Unescapes) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // An unknown escape keeps only its letter (\t gives t), a lone final backslash is dropped, and
    // an escaped backslash is not joined to the next letter, so \\n reads as a backslash and n.
    const Case cases[] = {
        {"a\\Nb", "a\nb"},  {"a\\nb", "a\nb"}, {"a\\rb", "a\rb"}, {"a\\tb", "atb"},
        {"a\\:b", "a:b"},   {"a\\", "a"},      {"\\\\", "\\"},    {"\\,\\;", ",;"},
        {"plain", "plain"}, {"\\\\n", "\\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, iCal::unescapeText(c.text)) << c.text;
    }
}

TEST(TextEscapingTest, RandomBytesRoundTrip) {
    std::mt19937 random(26);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(0, 40);
    for (int i = 0; i < 500; ++i) {
        std::string text;
        for (int n = length(random); n > 0; --n) {
            text += static_cast<char>(byte(random));
        }
        // 500 texts of 0 to 40 bytes, any byte value, from a fixed seed must read back unchanged.
        ASSERT_EQ(text, iCal::unescapeText(escaped(text))) << i;
    }
}

}  // namespace
