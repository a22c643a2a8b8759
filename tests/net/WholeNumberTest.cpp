/*
 * Checks that readWholeNumber accepts only text that strtol reads completely in base 10,
 * saturating out-of-range values to the int32_t limits, and that wholeNumberOr returns its
 * fallback for every text the reader rejects.
 */
#include "net/WholeNumber.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(WholeNumberTest, ReadsTheWholeTextAsStrtolDoesAndSaturates) {
    const struct {
        const char* text;
        bool read;
        int32_t value;
    } cases[] = {
        {"12", true, 12},
        {" -3", true, -3},
        {"+7", true, 7},
        {"007", true, 7},
        {"2147483648", true, std::numeric_limits<int32_t>::max()},
        {"-99999999999", true, std::numeric_limits<int32_t>::min()},
        {"", false, 0},
        {" ", false, 0},
        {"12a", false, 0},
        {"1 ", false, 0},
        {"0x10", false, 0},
        {"a", false, 0},
    };
    for (const auto& c : cases) {
        // The sentinel -42 shows that a rejected text leaves the output untouched, and 60 is the
        // fallback wholeNumberOr is expected to return for the same rejections.
        int32_t value = -42;
        EXPECT_EQ(c.read, Qmsy::Outbound::readWholeNumber(c.text, value)) << "[" << c.text << "]";
        EXPECT_EQ(c.read ? c.value : -42, value) << "[" << c.text << "]";
        EXPECT_EQ(c.read ? c.value : 60, Qmsy::Outbound::wholeNumberOr(c.text, 60))
            << "[" << c.text << "]";
    }
}

}  // namespace
