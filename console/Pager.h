// The row of page links under a paged list, and its variant for the administrator's user list.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace Qmsy::CGI {

// Turns a current page and a number of pages (both counted from 1, as the caller parsed them,
// not clamped) into HTML: " | " at both ends and between the items. The first and the last
// page are always items, and so is every page within `margin` of the current one; "..."
// stands at the page just outside the margin on each side (that page itself when it is the
// first or the last). The current page is its plain number, every other item a link. No
// pages give the empty text; a negative number of pages gives the separator twice.
class Pager {
  public:
    static constexpr char SEPARATOR[] = " | ";
    static constexpr char ELLIPSIS[] = "...";
    static constexpr int32_t DEFAULT_MARGIN = 2;

    // Links load `baseUrl` (the program's own text, inserted unchanged) with "&page_no=N".
    explicit Pager(std::string baseUrl);
    Pager();

    // Sets the separator and reads the margin again.
    void init();
    // HISTORY_PAGER_MARGIN of section SETTINGS (SettingsAccessor::getInt: 0 and negative
    // values taken as they are); 2, with a debug line, when it is missing or not a number.
    static int32_t readMargin();
    // For tests only.
    int32_t getMargin() const { return margin_; }

    std::string makeLink(int32_t page) const;
    std::string render(int32_t current, int32_t total) const;

  protected:
    // The row with the links made by `link`. The positions are computed in 64 bits, so no
    // current page or margin overflows, and only the pages that can give an item are visited.
    std::string renderWith(int32_t current, int32_t total,
                           const std::function<std::string(int32_t)>& link) const;

  private:
    std::string baseUrl_;
    std::string separator_;
    int32_t margin_;
};

// The user list's pager: its links call the page's script function showUsers with the group
// id and the page number instead of loading an address.
class UserListPager : public Pager {
  public:
    // Reads the margin once, as Pager does.
    UserListPager();

    // `groupId` comes from the request: it is written escaped for a single-quoted script
    // string inside an HTML attribute (quotes, backslash, "<", ">", "&" and control bytes as
    // \xHH), so a groupware group id ("all", "0", digits) passes unchanged.
    std::string makeLink(const std::string& groupId, int32_t page) const;
    std::string render(const std::string& groupId, int32_t current, int32_t total) const;

    static std::string escapeScriptString(const std::string& text);
};

}  // namespace Qmsy::CGI
