// The row of page links under a paged list, and its variant for the administrator's user list.
#pragma once

#include <cstdint>
#include <string>

namespace Qmsy::CGI {

// Turns a current page and a number of pages into the HTML of the page links: the first and
// the last page always, the pages within `margin` of the current one, "..." just outside the
// margin on each side, the current page as plain digits; items between " | " separators.
// A link loads the base URL again with "&page_no=N".
class Pager {
  public:
    // The separator of the items and of both ends.
    static constexpr char SEPARATOR[] = " | ";
    // The margin when HISTORY_PAGER_MARGIN is missing or not a whole number.
    static constexpr int32_t DEFAULT_MARGIN = 2;

    // `baseUrl` is put into the links unchanged: the program's own texts and numbers only.
    explicit Pager(std::string baseUrl);
    Pager();

    // Sets the separator and reads the margin again.
    void init();
    // HISTORY_PAGER_MARGIN of section SETTINGS, read anew: a strict whole number (any, 0 and
    // negative included), else DEFAULT_MARGIN after a debug line.
    static int32_t readMargin();
    // The link of page `page`.
    std::string makeLink(int32_t page) const;
    // The link row; empty for 0 pages, two separators for a negative number.
    std::string render(int32_t current, int32_t pages) const;

    int32_t getMargin() const { return margin_; }

  protected:
    // The link row with `link` making the link of a page.
    template <class MakeLink>
    std::string renderWith(int32_t current, int32_t pages, MakeLink link) const;

  private:
    std::string baseUrl_;
    std::string separator_;
    int32_t margin_;
};

template <class MakeLink>
std::string Pager::renderWith(int32_t current, int32_t pages, MakeLink link) const {
    if (pages == 0) {
        return std::string();
    }
    // In 64 bits: the window's edges around any current page and margin.
    const int64_t low = static_cast<int64_t>(current) - margin_;
    const int64_t high = static_cast<int64_t>(current) + margin_;
    std::string items;
    for (int32_t page = 1; page <= pages; ++page) {
        std::string item;
        if (page == 1 || page == pages || (low <= page && page <= high)) {
            item = page == current ? std::to_string(page) : link(page);
        } else if (page == low - 1 || page == high + 1) {
            item = "...";
        } else {
            continue;
        }
        items += items.empty() ? item : separator_ + item;
    }
    return separator_ + items + separator_;
}

// A pager whose links call the page script's showUsers with a group id and a page number
// instead of loading a URL.
class UserListPager : public Pager {
  public:
    UserListPager();

    // The showUsers link of page `page` of group `groupId`; the group id is escaped for a
    // quoted script string inside an HTML attribute, so no text can leave that string.
    static std::string makeLink(const std::string& groupId, int32_t page);
    std::string render(const std::string& groupId, int32_t current, int32_t pages) const;
};

}  // namespace Qmsy::CGI
