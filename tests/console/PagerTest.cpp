#include "console/Pager.h"

#include <gtest/gtest.h>

#include "tests/console/ConsoleFixture.h"

namespace {

using Qmsy::CGI::Pager;
using Qmsy::CGI::UserListPager;

class PagerTest : public QmsyTest::ConsoleTest {
  protected:
    void setMargin(const std::string& margin) {
        root_.write("qmsy/bin/qmsy.ini",
                    "LOG_LEVEL=TRACE\nFILE_PATH=./logger.log\n[SETTINGS]\n"
                    "HISTORY_PAGER_MARGIN=" +
                        margin + "\n");
    }
};

// "Lk" stands for the link of page k.
std::string row(const std::vector<std::string>& items) {
    std::string text = " | ";
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string& item = items[i];
        text += item[0] == 'L' ? "<a href=\"zezoda.did?page=uhl&page_no=" + item.substr(1) +
                                     "\" class=\"pager_link\">" + item.substr(1) + "</a>"
                               : item;
        text += " | ";
    }
    return text;
}

TEST_F(PagerTest, LinkRowsAroundTheCurrentPage) {
    struct Case {
        std::string margin;
        int32_t current;
        int32_t pages;
        std::string expected;
    };
    const Case cases[] = {
        {"", 1, 1, row({"1"})},
        {"", 1, 10, row({"1", "L2", "L3", "...", "L10"})},
        {"", 4, 10, row({"L1", "L2", "L3", "4", "L5", "L6", "...", "L10"})},
        {"", 5, 10, row({"L1", "...", "L3", "L4", "5", "L6", "L7", "...", "L10"})},
        {"", 10, 10, row({"L1", "...", "L8", "L9", "10"})},
        {"", 99, 3, row({"L1", "L3"})},
        {"", 0, 3, row({"L1", "L2", "L3"})},
        {"", 1, 0, ""},
        {"", 1, -1, " |  | "},
        {"0", 3, 5, row({"L1", "...", "3", "...", "L5"})},
        {"-1", 3, 5, row({"L1", "...", "L5"})},
        {"+3", 1, 10, row({"1", "L2", "L3", "L4", "...", "L10"})},
        {"3.5", 1, 10, row({"1", "L2", "L3", "...", "L10"})},
        {"2147483647", 2147483647, 2, row({"L1", "L2"})},
    };
    for (const Case& c : cases) {
        setMargin(c.margin);
        EXPECT_EQ(c.expected, Pager("zezoda.did?page=uhl").render(c.current, c.pages))
            << "margin " << c.margin << ", " << c.current << " of " << c.pages;
    }
}

TEST_F(PagerTest, UserListLinksKeepTheGroupIdInsideItsString) {
    EXPECT_EQ(
        " | 1 | <a href=\"javascript:void(0)\" onclick=\"showUsers('12','2')\" "
        "class=\"pager_link\">2</a> | ",
        UserListPager().render("12", 1, 2));
    EXPECT_EQ(
        "<a href=\"javascript:void(0)\" "
        "onclick=\"showUsers('\\x27);alert(1)//\\x22\\x3C\\x3E\\x26\\x5C\\x0A',"
        "'3')\" class=\"pager_link\">3</a>",
        UserListPager::makeLink("');alert(1)//\"<>&\\\n", 3));
    // The margin is read twice, so a bad one is logged twice.
    setMargin("word");
    UserListPager();
    const std::string log = logText();
    const std::string line = "bad param(KEY_HISTORY_PAGER_MARGIN)";
    const std::size_t first = log.find(line);
    ASSERT_NE(std::string::npos, first);
    EXPECT_NE(std::string::npos, log.find(line, first + 1));
}

}  // namespace
