/*
 * Checks two string formatters: formatSql, whose outputs follow SQLite's printf conversions, and
 * formatInt, which fills a pattern holding exactly one directive with one integer through
 * Boost.Format.
 */
#include <gtest/gtest.h>

#include <boost/format.hpp>

#include "store/FormatInt.h"
#include "store/FormatSql.h"

using Qmsy::formatInt;
using Qmsy::formatSql;

namespace {

TEST(FormatSqlTest, UsesSqlitesConversions) {
    EXPECT_EQ("id=12 AND users_id IN (3,-4)",
              formatSql("id=%d AND users_id IN (%d,%d)", 12, 3, -4));
    // %q doubles each single quote, and %Q writes NULL for a null pointer.
    EXPECT_EQ("'it''s'", formatSql("'%q'", "it's"));
    EXPECT_EQ("NULL", formatSql("%Q", static_cast<const char*>(nullptr)));
    EXPECT_EQ("", formatSql(""));
}

TEST(FormatIntTest, FillsTheOneDirective) {
    const struct {
        const char* pattern;
        int32_t value;
        const char* expected;
    } cases[] = {
        {"%d", -1, "-1"},
        {"%d", 2147483647, "2147483647"},
        {"USERSID[%d] ", 12, "USERSID[12] "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, formatInt(c.pattern, c.value)) << c.pattern;
    }
}

TEST(FormatIntTest, PatternMustHoldExactlyOneDirective) {
    // Boost.Format throws too_many_args when a value has no directive to take it, and too_few_args
    // when a directive is left unfilled.
    EXPECT_THROW(formatInt("no directive", 1), boost::io::too_many_args);
    EXPECT_THROW(formatInt("%d and %d", 1), boost::io::too_few_args);
}

}  // namespace
