/*
 * Runs one table of texts through the strict signed-digit reader, the strtol-style reader and its
 * fallback form, and the adder built on the strict reader. The strict reader refuses blanks and
 * out-of-range values with a reason, while the strtol-style reader accepts leading blanks and
 * saturates. A second test checks that the adder refuses a sum beyond 32 bits and leaves the field
 * as it was.
 */
#include "runtime/DecimalText.h"

#include <gtest/gtest.h>

#include <boost/lexical_cast.hpp>
#include <limits>

namespace {

// The saturation values the strtol-style reader gives for out-of-range texts.
constexpr int32_t MAX = std::numeric_limits<int32_t>::max();
constexpr int32_t MIN = std::numeric_limits<int32_t>::min();

// Each text through both readers: signed digits are refused with a reason where strtol's
// reading takes blanks and saturates.
TEST(DecimalTextTest, EachReaderAcceptsItsOwnTexts) {
    // For a strictly refused text that strtol still reads (out of range or with leading blanks),
    // `value` is what strtol gives, MAX or MIN when it saturates.
    const struct {
        const char* text;
        const char* signedFailure;  // nullptr: readSignedDigits reads `value`
        bool strtolRead;
        int32_t value;  // what the readers that read the text give
    } cases[] = {
        {"12", nullptr, true, 12},
        {"+7", nullptr, true, 7},
        {"+0", nullptr, true, 0},
        {"-1", nullptr, true, -1},
        {"007", nullptr, true, 7},
        {"2147483647", nullptr, true, MAX},
        {"-2147483648", nullptr, true, MIN},
        {"2147483648", "out of range", true, MAX},
        {"-99999999999", "out of range", true, MIN},
        {"99999999999999999999", "out of range", true, MAX},
        {" -3", "not a number", true, -3},
        {"\t5", "not a number", true, 5},
        {"", "not a number", false, 0},
        {" ", "not a number", false, 0},
        {"-", "not a number", false, 0},
        {"+", "not a number", false, 0},
        {"1 ", "not a number", false, 0},
        {"12a", "not a number", false, 0},
        {"80a", "not a number", false, 0},
        {"0x10", "not a number", false, 0},
        {"a", "not a number", false, 0},
        {"--1", "not a number", false, 0},
    };
    for (const auto& c : cases) {
        // The -42 and "untouched" sentinels show that a refused read leaves both outputs as they
        // were, and that a successful one writes no failure text.
        int32_t value = -42;
        std::string failure = "untouched";
        const bool signedRead = Qmsy::readSignedDigits(c.text, value, failure);
        EXPECT_EQ(c.signedFailure == nullptr, signedRead) << "[" << c.text << "]";
        EXPECT_EQ(signedRead ? c.value : -42, value) << "[" << c.text << "]";
        EXPECT_EQ(c.signedFailure != nullptr ? c.signedFailure : "untouched", failure)
            << "[" << c.text << "]";

        value = -42;
        EXPECT_EQ(c.strtolRead, Qmsy::readStrtolDecimal(c.text, value)) << "[" << c.text << "]";
        EXPECT_EQ(c.strtolRead ? c.value : -42, value) << "[" << c.text << "]";
        // The fallback form gives 60 exactly where the plain strtol reader reports failure.
        EXPECT_EQ(c.strtolRead ? c.value : 60, Qmsy::strtolDecimalOr(c.text, 60))
            << "[" << c.text << "]";

        // Adding takes the texts signed digits are, and no other.
        int32_t field = 0;
        // The adder takes exactly the texts the strict reader takes; any other throws
        // boost::bad_lexical_cast with the field left at 0.
        if (signedRead) {
            EXPECT_NO_THROW(Qmsy::addSignedDigits(field, 1, c.text)) << "[" << c.text << "]";
            EXPECT_EQ(c.value, field) << "[" << c.text << "]";
        } else {
            EXPECT_THROW(Qmsy::addSignedDigits(field, 1, c.text), boost::bad_lexical_cast)
                << "[" << c.text << "]";
            EXPECT_EQ(0, field) << "[" << c.text << "]";
        }
    }
}

TEST(DecimalTextTest, AddingRefusesASumBeyond32BitsAndLeavesTheField) {
    // MAX - 1 plus 1 reaches MAX; one more would overflow, so it throws and the field stays at
    // MAX.
    int32_t field = MAX - 1;
    Qmsy::addSignedDigits(field, 1, "1");
    EXPECT_EQ(MAX, field);
    EXPECT_THROW(Qmsy::addSignedDigits(field, 1, "1"), boost::bad_lexical_cast);
    EXPECT_EQ(MAX, field);
    // With sign -1 the digits are subtracted: MIN + 3 - 3 = MIN; sign 1 with "-1" also goes to MIN
    // - 1 and is refused.
    field = MIN + 3;
    Qmsy::addSignedDigits(field, -1, "3");
    EXPECT_EQ(MIN, field);
    EXPECT_THROW(Qmsy::addSignedDigits(field, -1, "1"), boost::bad_lexical_cast);
    EXPECT_THROW(Qmsy::addSignedDigits(field, 1, "-1"), boost::bad_lexical_cast) << "MIN - 1";
    EXPECT_EQ(MIN, field);
}

}  // namespace
