#include "runtime/JsonText.h"

#include <gtest/gtest.h>

namespace {

TEST(JsonTextTest, EscapesWhatCouldBreakTheStringOrThePage) {
    const struct {
        std::string input;
        std::string expected;
    } cases[] = {
        {"", ""},
        {"plain name", "plain name"},
        {"say \"hi\" \\ bye", "say \\\"hi\\\" \\\\ bye"},
        {std::string("a\nb\tc\x01\x7f\0", 8), "a\\u000ab\\u0009c\\u0001\\u007f\\u0000"},
        {"</script><b>&amp;'", "\\u003c/script\\u003e\\u003cb\\u003e\\u0026amp;\\u0027"},
        {"\xE8\xA1\xA8\xE7\xA4\xBA", "\xE8\xA1\xA8\xE7\xA4\xBA"},  // 表示: UTF-8 bytes unchanged
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, Qmsy::escapeJsonText(c.input)) << c.input;
    }
}

}  // namespace
