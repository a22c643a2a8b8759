/*
 * Tests the history pages against monthly log files seeded by SQL inserts. The pages are the
 * user's own rows (uhl), the system log (ahl) and one user's rows for the administrator (auhl).
 * SetUp pins the clock to NOW, so the seven-day window is fixed. Each test seeds rows with seed,
 * requests a page with get, and reads it back with regexes. cells pulls the text of one column,
 * and pagerOf turns the pager into a short form. The covered behaviour is filtering by type,
 * level, owner and time, newest-first order, HTML escaping, paging, and the handling of bad page
 * numbers, page-size settings and uid values.
 */
#include "console/pages/HistoryList.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>
#include <regex>

#include "store/FormatSql.h"
#include "store/PathResolver.h"
#include "store/WriteTransaction.h"
#include "store/jrv/src/LogDAO.h"
#include "tests/console/PageFixture.h"

namespace {

using QmsyTest::HTML;
using QmsyTest::PageAnswer;
using QmsyTest::PageCase;
using QmsyTest::PageRequest;
using QmsyTest::sjis;
using Strings = std::vector<std::string>;

// One row as the synchronisation program writes it.
struct Row {
    // Written into the log's type and level columns. The pages filter on both: type 20 and 10 rows
    // and level 20 rows are left out of the user's page, while levels 30 to 60 appear.
    int32_t type;
    int32_t level;
    // Stored unchanged as both register and update datetime, so a short value such as "2024-03-02
    // 04:00" reaches the page as written.
    std::string updated;
    std::string message;
    std::string code = "1100";
};

// Seven days before NOW is 2024-02-25 12:00:00. A row at 12:00:01 of that day is shown, and one at
// exactly 12:00:00 is not.
constexpr char NOW[] = "2024-03-03 12:00:00";  // the window begins after 2024-02-25 12:00:00
// Users id that seed and fileOf treat as the system log: its file is named "system" and its rows
// get a NULL user_id.
constexpr int32_t SYSTEM = 0;

// The history pages over monthly log files seeded with rows of the logged-in user
// (groupware user 2), of the administrator (user 1) and of the system file.
class HistoryListTest : public QmsyTest::PageTest {
  protected:
    void SetUp() override {
        // The clock is set before the base set-up runs, so everything PageTest::SetUp does already
        // sees NOW.
        clock_.setLocal(NOW);
        PageTest::SetUp();
    }

    // The month's file of a users id, "system" for 0.
    static std::string fileOf(const std::string& month, int32_t usersId) {
        // For example, month "202403" and users id 2 give the month directory of 202403 followed
        // by "/2", and id 0 gives ".../system".
        return PathResolver::getPartPath(PathType::LOG_MONTH_DIR, month) + "/" +
               (usersId == SYSTEM ? std::string("system") : std::to_string(usersId));
    }

    static void seed(const std::string& month, int32_t usersId, const std::vector<Row>& rows) {
        const std::string path = fileOf(month, usersId);
        // The month directory may not exist yet; it is created so that dao.open can make the file.
        boost::filesystem::create_directories(boost::filesystem::path(path).parent_path());
        Qmsy::DB::LogDAO dao;
        dao.open(path);
        Qmsy::DB::WriteTransaction transaction(dao);
        for (const Row& row : rows) {
            // %Q quotes and escapes its text. The owner goes in through %s as the bare word NULL
            // or a number, so the system rows carry no user.
            dao.executeStatement(Qmsy::formatSql(
                "INSERT INTO log(status,user_id,type,level,code,message,register_datetime,"
                "update_datetime,process) VALUES(10,%s,%d,%d,%Q,%Q,%Q,%Q,'sync')",
                usersId == SYSTEM ? "NULL" : std::to_string(usersId).c_str(), row.type, row.level,
                row.code.c_str(), row.message.c_str(), row.updated.c_str(), row.updated.c_str()));
        }
        // The inserts are committed together here.
        transaction.end();
    }

    // `count` rows of type and level 30 a minute apart, "name 1" the newest.
    static std::vector<Row> numbered(const std::string& name, int count) {
        std::vector<Row> rows;
        // Rows are built oldest first; n counts down, so "name 1" is appended last.
        for (int n = count; n >= 1; --n) {
            char time[32];
            // n=1 gives 10:58, n=45 gives 10:14 and n=60 gives 09:59. Every row lies inside the
            // window on 2024-03-03.
            std::snprintf(time, sizeof time, "2024-03-03 %02d:%02d:00", 10 - n / 60, 59 - n % 60);
            rows.push_back({30, 30, time, name + " " + std::to_string(n)});
        }
        return rows;
    }

    PageAnswer get(const std::string& query, bool administrator = true) {
        // Every helper request is a GET without a body. The flag chooses whether the fixture's
        // administrator or its user is logged in.
        return run(PageRequest{"GET", query, "", administrator});
    }

    // The cells of class `name` in the answer's rows, in order.
    static Strings cells(const PageAnswer& answer, const std::string& name) {
        Strings found;
        // The capture stops at the first '<', so only cells with plain or escaped text are
        // collected. Escaped markup such as "&lt;b&gt;" still matches.
        const std::regex cell("<td class=\"" + name + "\">([^<]*)</td>");
        for (std::sregex_iterator it(answer.body.begin(), answer.body.end(), cell), end; it != end;
             ++it) {
            found.push_back((*it)[1]);
        }
        return found;
    }

    // The pager row written short: "L<n>" for a link to page n of `page`, the plain current
    // page, "...".
    static std::string pagerOf(const PageAnswer& answer, const std::string& page) {
        // The greedy capture takes everything between the pager's opening tag and the last "</p>"
        // on the line.
        const std::regex row("<p class=\"pager\" id=\"pager\">(.*)</p>");
        std::smatch match;
        if (!std::regex_search(answer.body, match, row)) {
            return "(no pager)";
        }
        std::string text = match[1];
        // A link to page n becomes "L<n>", and the current page stays a plain number. For example,
        // " | 1 | L2 | " means page 1 of two.
        const std::regex link("<a href=\"zezoda\\.did\\?page=" + page +
                              "&page_no=(-?\\d+)\" class=\"pager_link\">(-?\\d+)</a>");
        text = std::regex_replace(text, link, "L$1");
        return text;
    }
};

TEST_F(HistoryListTest, UserHistoryShowsTheUsersOwnRowsOfTheLastSevenDaysNewestFirst) {
    // These rows mix levels, types and times, include HTML in a message and a code, and have one
    // time without seconds.
    seed("202403", userUsersId_,
         {{30, 30, "2024-03-01 00:00:00", "info march"},
          {30, 50, "2024-03-03 11:00:00", "error newest", "1200"},
          {30, 35, "2024-03-02 00:00:00", "level 35"},
          {30, 20, "2024-03-02 01:00:00", "debug level"},
          {20, 60, "2024-03-02 02:00:00", "type 20"},
          {30, 60, "2024-03-02 03:00:00", "<script>alert(1)</script>", "<b>9</b>"},
          {30, 40, "2024-03-02 04:00", "short time"}});
    // These February rows are read together with the March file; the last one falls exactly on the
    // window's start.
    seed("202402", userUsersId_,
         {{30, 40, "2024-02-28 09:30:00", "warn february"},
          {30, 30, "2024-02-25 12:00:01", "just inside"},
          {30, 30, "2024-02-25 12:00:00", "at the edge"}});
    // Rows of the administrator and of the system file must not appear on the user's own page.
    seed("202403", adminUsersId_, {{30, 30, "2024-03-03 11:30:00", "administrator's"}});
    seed("202403", SYSTEM, {{30, 30, "2024-03-03 11:40:00", "system"}});

    // Requested as the user, not the administrator.
    const PageAnswer answer = get("page=uhl", false);
    EXPECT_EQ(HTML, answer.contentType);
    // Only the user's type-30 rows at level 30 or above inside the window are kept, newest first
    // across both months. Ordering follows the stored text, so "2024-03-02 04:00" sorts above
    // "03:00:00", and the script message comes back escaped.
    EXPECT_EQ((Strings{"error newest", "short time", "&lt;script&gt;alert(1)&lt;/script&gt;",
                       "level 35", "info march", "warn february", "just inside"}),
              cells(answer, "detail"));
    // Full times are shown with slashes. The short time is shown as stored.
    EXPECT_EQ((Strings{"2024/03/03 11:00:00", "2024-03-02 04:00", "2024/03/02 03:00:00",
                       "2024/03/02 00:00:00", "2024/03/01 00:00:00", "2024/02/28 09:30:00",
                       "2024/02/25 12:00:01"}),
              cells(answer, "datetime"));
    const std::string info = sjis("情報");
    const std::string error = sjis("エラー");
    // Levels 50 and 60 show the error label, 30 and 40 the info label, and level 35 an empty cell.
    EXPECT_EQ((Strings{error, info, error, "&nbsp;", info, info, info}), cells(answer, "type"));
    EXPECT_EQ("1200", cells(answer, "code")[0]);
    EXPECT_EQ("&lt;b&gt;9&lt;/b&gt;", cells(answer, "code")[2]);
    // The level-50 row carries the "error" row class; the level-35 row has an empty class after
    // "log-row ".
    EXPECT_TRUE(answer.holds("<tr class=\"log-row error\"><td class=\"datetime\">2024/03/03"));
    EXPECT_TRUE(answer.holds("<tr class=\"log-row \"><td class=\"datetime\">2024/03/02 00"));
    // Seven rows fit on one page, so the pager holds only the plain current page.
    EXPECT_EQ(" | 1 | ", pagerOf(answer, "uhl"));
    EXPECT_TRUE(answer.holds("href=\"zezoda.did?page=cs\""));
}

TEST_F(HistoryListTest, PagesOfTwentyRowsOverBothMonths) {
    // Both page sizes are set to 20, so 45 rows make pages of 20, 20 and 5.
    writeSettings("USER_HISTORY_LIST_PAGE_SHOW_NUM=20\nADMIN_HISTORY_LIST_PAGE_SHOW_NUM=20\n");
    std::vector<Row> rows = numbered("row", 45);
    // The 20 oldest rows, row 45 to row 26, go to the February file and the rest to March. Paging
    // must run across both files.
    seed("202403", userUsersId_, std::vector<Row>(rows.begin() + 20, rows.end()));
    seed("202402", userUsersId_, std::vector<Row>(rows.begin(), rows.begin() + 20));
    // The same 45 rows in the system and administrator files let the ahl cases page over 45 rows,
    // and they must not add to the user's count.
    seed("202403", SYSTEM, rows);
    seed("202403", adminUsersId_, rows);

    struct Case {
        const char* query;
        std::size_t rows;
        const char* first;  // detail of the first row shown, "" for none
        const char* pager;
    };
    // Each case gives the query, the rows shown, the first row's detail and the short pager. Pages
    // past the end show no rows. Page numbers that are zero, too large or too small, or that hold
    // extra characters, resolve differently on uhl and ahl, as the expected pagers show. "%2B2"
    // and "%203" decode to "+2" and " 3".
    const Case cases[] = {
        {"page=uhl", 20, "row 1", " | 1 | L2 | L3 | "},
        {"page=uhl&page_no=2", 20, "row 21", " | L1 | 2 | L3 | "},
        {"page=uhl&page_no=3", 5, "row 41", " | L1 | L2 | 3 | "},
        {"page=uhl&page_no=4", 0, "", " | L1 | L2 | L3 | "},
        {"page=uhl&page_no=2147483647", 0, "", " | L1 | L3 | "},
        {"page=uhl&page_no=-2147483648", 20, "row 1", " | L1 | L3 | "},
        {"page=uhl&page_no=0", 20, "row 1", " | L1 | L2 | L3 | "},
        {"page=uhl&page_no=2x", 20, "row 1", " | 1 | L2 | L3 | "},
        {"page=uhl&page_no=%2B2", 20, "row 21", " | L1 | 2 | L3 | "},
        {"page=ahl&page_no=0", 20, "row 1", " | 1 | L2 | L3 | "},
        {"page=ahl&page_no=2x", 20, "row 21", " | L1 | 2 | L3 | "},
        {"page=ahl&page_no=%203", 5, "row 41", " | L1 | L2 | 3 | "},
        {"page=ahl&page_no=x", 20, "row 1", " | 1 | L2 | L3 | "},
        {"page=ahl&page_no=99999999999", 0, "", " | L1 | L3 | "},
        {"page=auhl&uid=2&page_no=3", 5, "row 41", " | L1 | L2 | 3 | "},
    };
    for (const Case& c : cases) {
        const PageAnswer answer = get(c.query);
        const Strings details = cells(answer, "detail");
        EXPECT_EQ(c.rows, details.size()) << c.query;
        EXPECT_EQ(c.first, details.empty() ? "" : details[0]) << c.query;
        // Extracts the page name, for example "ahl" from "page=ahl&page_no=x". The auhl pager
        // links also carry the uid, so the link pattern must include it.
        const std::string page = std::regex_replace(c.query, std::regex("page=([a-z]+).*"), "$1");
        const std::string pager =
            pagerOf(answer, page == "auhl" ? std::string("auhl&uid=2") : page);
        EXPECT_EQ(c.pager, pager) << c.query;
    }
    // Exactly one of all the requests logs the not-a-number line.
    EXPECT_EQ(1, countLogLines("page_no param is invalid : not a number"));
}

TEST_F(HistoryListTest, PageSizeSettingsThatAreNoPositiveNumberGiveFifty) {
    // 55 rows under the default of 50 give a full first page and a second page of 5.
    seed("202403", userUsersId_, numbered("row", 55));
    const struct {
        const char* setting;
        const char* reason;  // of the request's one debug line
    } cases[] = {
        {"0", "0 below 1"},          {"-5", "-5 below 1"},
        {"abc", "abc not a number"}, {"2147483648", "2147483648 out of range"},
        {"", " not a number"},
    };
    for (const auto& c : cases) {
        writeSettings(std::string("USER_HISTORY_LIST_PAGE_SHOW_NUM=") + c.setting + "\n");
        // Only log lines written after this mark are counted, so each setting is checked on its
        // own request.
        const std::size_t mark = logMark();
        const PageAnswer answer = get("page=uhl", false);
        EXPECT_EQ(50u, cells(answer, "detail").size()) << c.setting;
        // Each bad setting falls back to 50 rows, so the pager shows page 1 and a link to page 2.
        EXPECT_EQ(" | 1 | L2 | ", pagerOf(answer, "uhl")) << c.setting;
        EXPECT_EQ(1, countLogLines("bad param(KEY_USER_HISTORY_LIST_PAGE_SHOW_NUM)", mark))
            << c.setting;
        EXPECT_EQ(1, countLogLines(
                         std::string("bad param(KEY_USER_HISTORY_LIST_PAGE_SHOW_NUM): ") + c.reason,
                         mark))
            << c.setting;
    }
}

TEST_F(HistoryListTest, AllUsersHistoryReadsTheSystemLogFromTypeTwenty) {
    // The system file holds rows of types 20 and 10 and a level-20 row. Only the type-20 row at
    // level 30 passes the ahl page's filter.
    seed("202403", SYSTEM,
         {{20, 30, "2024-03-03 10:00:00", "type 20"},
          {10, 60, "2024-03-03 10:30:00", "type 10"},
          {30, 20, "2024-03-03 10:40:00", "level 20"}});
    seed("202402", SYSTEM, {{30, 50, "2024-02-27 10:00:00", "february system"}});
    seed("202403", userUsersId_, {{30, 30, "2024-03-03 11:00:00", "own row"}});
    const PageAnswer answer = get("page=ahl");
    // The February system row is read too, and the user's own row is not shown.
    EXPECT_EQ((Strings{"type 20", "february system"}), cells(answer, "detail"));
    EXPECT_EQ(" | 1 | ", pagerOf(answer, "ahl"));
    EXPECT_TRUE(answer.holds("href=\"zezoda.did?page=am\""));
    // The own row page never shows the system log, nor the administrator's the user's.
    EXPECT_EQ(Strings{"own row"}, cells(get("page=uhl", false), "detail"));
    // As administrator the uhl page reads user 1's file, which is empty here, so the user's row
    // stays hidden.
    EXPECT_EQ(Strings{}, cells(get("page=uhl"), "detail"));
}

TEST_F(HistoryListTest, OneUsersHistoryForTheAdministrator) {
    seed("202403", userUsersId_, {{30, 30, "2024-03-03 11:00:00", "own row"}});
    seed("202403", SYSTEM, {{30, 30, "2024-03-03 11:00:00", "system"}});
    addUsersRow(3, 0);  // registered, disabled, without rows

    const PageAnswer answer = get("page=auhl&uid=2");
    EXPECT_EQ(Strings{"own row"}, cells(answer, "detail"));
    // The back link to this user's settings page keeps the uid, with the ampersand escaped as
    // &amp;.
    EXPECT_TRUE(answer.holds("href=\"zezoda.did?page=acs&amp;uid=2\"")) << answer.body;
    EXPECT_EQ(Strings{}, cells(get("page=auhl&uid=3"), "detail"));
    // A user without rows still gets a pager with the single current page.
    EXPECT_TRUE(get("page=auhl&uid=3").holds(" | 1 | "));

    const std::string notSpecified = sjis("ユーザが指定されていません。");
    std::vector<PageCase> refused;
    // Every uid here is empty, not a plain positive number, out of range, or not a known user.
    // Each is refused with the not-specified message, a link back to the user list and no rows.
    for (const char* uid : {"", "&uid=", "&uid=%202", "&uid=2a", "&uid=abc", "&uid=0", "&uid=-2",
                            "&uid=77", "&uid=2147483648"}) {
        refused.push_back({std::string("uid [") + uid + "]",
                           PageRequest{"GET", std::string("page=auhl") + uid, "", true},
                           HTML,
                           {notSpecified, "href=\"zezoda.did?page=aul\""},
                           {"system", "class=\"detail\"", "page=acs"}});
    }
    expectAnswers(refused);
    // Across the nine refusals, five log the not-a-number reason and one logs the out-of-range
    // reason.
    EXPECT_EQ(5, countLogLines("uid param is invalied : not a number"));
    EXPECT_EQ(1, countLogLines("uid param is invalied : out of range"));
}

}  // namespace
