/*
 * Checks the pager rows the console writes for paged lists and how the HISTORY_PAGER_MARGIN
 * setting sets how many neighbours of the current page are linked. shortForm turns a rendered row
 * into a compact word list while checking each link's exact markup and that its URL page number
 * equals its text, so cases read like "L1 ... 5 L6". Margin cases rewrite the settings before
 * building each Pager, whose margin getMargin then shows, and count the debug lines logged since a
 * mark.
 */
#include "console/Pager.h"

#include <gtest/gtest.h>

#include <limits>
#include <regex>

#include "tests/console/ConsoleFixture.h"

namespace {

using Qmsy::CGI::Pager;
using Qmsy::CGI::UserListPager;

constexpr char BASE_URL[] = "zezoda.did?page=uhl";

class PagerTest : public QmsyTest::ConsoleTest {
  protected:
    // The debug line of a margin setting that is not a number.
    static constexpr char MARGIN_LINE[] = "bad param(KEY_HISTORY_PAGER_MARGIN): ";

    // HISTORY_PAGER_MARGIN set to `margin`, or no such key for nullptr.
    void setMargin(const char* margin) {
        // An empty settings text leaves the key out, which differs from the "" case below that
        // writes the key with an empty value.
        writeSettings(margin == nullptr ? ""
                                        : std::string("HISTORY_PAGER_MARGIN=") + margin + "\n");
    }
};

// The row written short: "Ln" for a link to page n (checked to be exactly Pager's link),
// the plain number of the current page, "...". Fails the test on anything else.
std::string shortForm(const std::string& row) {
    const std::string separator = Pager::SEPARATOR;
    if (row.empty()) {
        return "(empty)";
    }
    // A row both starts and ends with the separator; the items lie between them.
    EXPECT_EQ(0u, row.find(separator)) << row;
    EXPECT_EQ(row.size() - separator.size(), row.rfind(separator)) << row;
    const std::regex link(
        R"re(<a href="zezoda\.did\?page=uhl&page_no=(-?\d+)" class="pager_link">(-?\d+)</a>)re");
    // For " | 1 | " the inner part is "1"; a row of just two separators, as for a negative page
    // count, leaves it empty, and the loop does not run.
    std::string inner = row.substr(separator.size(), row.size() - 2 * separator.size());
    std::string result;
    std::size_t begin = 0;
    // Items are split at each separator; the last has none after it, so find returns npos and the
    // loop ends.
    while (begin <= inner.size() && !inner.empty()) {
        const std::size_t end = inner.find(separator, begin);
        const std::string item =
            inner.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
        std::smatch match;
        std::string word;
        if (std::regex_match(item, match, link)) {
            // The page number in the URL must equal the link text.
            EXPECT_EQ(match[1], match[2]) << row;
            word = "L" + match[1].str();
        } else {
            EXPECT_TRUE(item == "..." || std::regex_match(item, std::regex(R"(\d+)"))) << row;
            word = item;
        }
        result += (result.empty() ? "" : " ") + word;
        if (end == std::string::npos) {
            break;
        }
        begin = end + separator.size();
    }
    return result;
}

TEST_F(PagerTest, RowsForCurrentPageAndPageCount) {
    // With no key the margin is 2: up to two pages on each side of the current one are linked,
    // plus the first and last pages, with "..." for a gap, as in 5 of 10 giving "L1 ... L3 L4 5 L6
    // L7 ... L10".
    setMargin(nullptr);
    struct Case {
        int32_t current;
        int32_t total;
        const char* expected;
    };
    // A current page outside 1..total is not shown, but its neighbours inside the range are still
    // linked: 0 of 3 links 1 and 2, while 99 of 3 links only the ends.
    const Case cases[] = {
        {1, 1, "1"},
        {1, 10, "1 L2 L3 ... L10"},
        {4, 10, "L1 L2 L3 4 L5 L6 ... L10"},
        {5, 10, "L1 ... L3 L4 5 L6 L7 ... L10"},
        {10, 10, "L1 ... L8 L9 10"},
        {2, 3, "L1 2 L3"},
        {99, 3, "L1 L3"},
        {0, 3, "L1 L2 L3"},
        {1, 0, "(empty)"},
        {6, 100, "L1 ... L4 L5 6 L7 L8 ... L100"},
        {-5, 4, "L1 L4"},
        // No position overflows at the ends of the number range.
        {std::numeric_limits<int32_t>::max(), 3, "L1 L3"},
        {std::numeric_limits<int32_t>::min(), 3, "L1 L3"},
    };
    const Pager pager(BASE_URL);
    EXPECT_EQ(2, pager.getMargin());
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, shortForm(pager.render(c.current, c.total)))
            << c.current << " of " << c.total;
    }
    // Byte for byte, and a negative page count.
    EXPECT_EQ(" | 1 | ", pager.render(1, 1));
    EXPECT_EQ(
        " | <a href=\"zezoda.did?page=uhl&page_no=1\" class=\"pager_link\">1</a> | 2 | "
        "<a href=\"zezoda.did?page=uhl&page_no=3\" class=\"pager_link\">3</a> | ",
        pager.render(2, 3));
    // A negative page count still yields the two separators with nothing between them.
    EXPECT_EQ(" |  | ", pager.render(1, -2));
}

TEST_F(PagerTest, MarginSetting) {
    struct Case {
        const char* setting;  // nullptr: no key
        int32_t margin;
        bool debugLine;
        int32_t current;
        int32_t total;
        const char* expected;
    };
    // A setting is taken only when its whole text is an int32 with an optional sign; otherwise
    // margin 2 stays and one debug line is logged, an absent key included. Margin 0 shows the
    // current page alone between ellipses, and a negative margin hides even that, as -1 gives "L1
    // ... L5".
    const Case cases[] = {
        {"0", 0, false, 3, 5, "L1 ... 3 ... L5"},
        {"-1", -1, false, 3, 5, "L1 ... L5"},
        {"+3", 3, false, 5, 10, "L1 L2 L3 L4 5 L6 L7 L8 ... L10"},
        {"3.5", 2, true, 5, 10, "L1 ... L3 L4 5 L6 L7 ... L10"},
        {"3a", 2, true, 1, 1, "1"},
        {"", 2, true, 1, 1, "1"},
        {"word", 2, true, 1, 1, "1"},
        {nullptr, 2, true, 1, 1, "1"},
        {"99999999999", 2, true, 1, 1, "1"},
        {"2147483647", std::numeric_limits<int32_t>::max(), false, 3, 5, "L1 L2 3 L4 L5"},
        {"-2147483648", std::numeric_limits<int32_t>::min(), false, 3, 5, "L1 L5"},
    };
    for (const Case& c : cases) {
        setMargin(c.setting);
        // The mark is taken before the Pager is built, so only that Pager's debug line is counted.
        const std::size_t mark = logMark();
        const Pager pager(BASE_URL);
        EXPECT_EQ(c.margin, pager.getMargin()) << (c.setting ? c.setting : "(none)");
        EXPECT_EQ(c.debugLine ? 1 : 0, countLogLines(MARGIN_LINE, mark))
            << (c.setting ? c.setting : "(none)");
        EXPECT_EQ(c.expected, shortForm(pager.render(c.current, c.total)))
            << (c.setting ? c.setting : "(none)");
    }
}

TEST_F(PagerTest, UserListPagerCallsShowUsersWithTheGroupIdEscaped) {
    // A bad margin here shows that UserListPager reads the same setting: building it logs the
    // debug line once, with the value and "not a number" after it.
    setMargin("word");
    const UserListPager pager;
    EXPECT_EQ(1, countLogLines(std::string(MARGIN_LINE) + "word not a number"));
    EXPECT_EQ(
        " | 1 | <a href=\"javascript:void(0)\" onclick=\"showUsers('all','2')\" "
        "class=\"pager_link\">2</a> | ",
        pager.render("all", 1, 2));

    struct Case {
        const char* groupId;
        const char* written;
    };
    // Links call showUsers with the group id and page instead of a URL; characters such as ', ",
    // <, >, &, backslash and line feed in the group id are written as \x and two hex digits, e.g.
    // ' as \x27.
    const Case cases[] = {
        {"all", "all"},
        {"0", "0"},
        {"1234", "1234"},
        {"x');alert(1);//", "x\\x27);alert(1);//"},
        {"\"><script>", "\\x22\\x3e\\x3cscript\\x3e"},
        {"a\\b&c\nd", "a\\x5cb\\x26c\\x0ad"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::string("<a href=\"javascript:void(0)\" onclick=\"showUsers('") + c.written +
                      "','3')\" class=\"pager_link\">3</a>",
                  pager.makeLink(c.groupId, 3))
            << c.groupId;
    }
}

}  // namespace
