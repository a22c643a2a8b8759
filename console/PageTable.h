// The page table: each page code with whether the page is for administrators and how the page
// is built. Adding a page is one row in PageTable.cpp.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Qmsy::CGI {

class PageController;

// Page codes the program itself names (start pages, ways back); exact and case-sensitive.
namespace PageCode {
inline constexpr char LOGIN[] = "login";
// Where a refused login by link is shown (no page of the table).
inline constexpr char LOGIN_REFUSED[] = "lr";
inline constexpr char ADMIN_MENU[] = "am";
inline constexpr char CALENDAR_SETTING[] = "cs";
inline constexpr char ADMIN_CALENDAR_SETTING[] = "acs";
inline constexpr char ADMIN_USER_LIST[] = "aul";
inline constexpr char USER_HISTORY_LIST[] = "uhl";
inline constexpr char ADMIN_HISTORY_LIST[] = "ahl";
inline constexpr char ADMIN_USER_HISTORY_LIST[] = "auhl";
inline constexpr char ADMIN_ALERT_MAIL[] = "aam";
}  // namespace PageCode

// One row of the table.
struct PageEntry {
    const char* code;
    // The page is refused, before it is built, to a user who is not an administrator.
    bool forAdministrators;
    std::shared_ptr<PageController> (*create)();
};

// A new page of class P, for the rows of the table.
template <class P>
std::shared_ptr<PageController> createPage() {
    return std::make_shared<P>();
}

// Every row of the table; each code stands once.
const std::vector<PageEntry>& pageTable();
// The row of `code` (exact, case-sensitive); null when the table has none.
const PageEntry* findPage(const std::string& code);

}  // namespace Qmsy::CGI
