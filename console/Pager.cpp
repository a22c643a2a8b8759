/*
 * Builds rows of page links. Pager reads its margin from the settings when it is constructed.
 * renderWith visits the first page, the window around the current page and the last page, and asks
 * a link callback for each page that is not current. UserListPager supplies a callback that writes
 * the escaped group id into a script call. formatLink measures the text with snprintf before
 * writing it.
 */
#include "console/Pager.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "store/SettingsAccessor.h"

namespace Qmsy::CGI {

namespace {

constexpr char LINK_FORMAT[] = "<a href=\"%s&page_no=%d\" class=\"pager_link\">%d</a>";
constexpr char USER_LIST_LINK_FORMAT[] =
    "<a href=\"javascript:void(0)\" onclick=\"showUsers('%s','%d')\" class=\"pager_link\">%d</a>";

// `format` with one text and the page number twice.
std::string formatLink(const char* format, const std::string& text, int32_t page) {
    // A null buffer makes snprintf return the needed length. The buffer gets one more byte for the
    // terminator, which resize then drops.
    const int length = std::snprintf(nullptr, 0, format, text.c_str(), page, page);
    std::string result(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(result.data(), result.size(), format, text.c_str(), page, page);
    result.resize(static_cast<std::size_t>(length));
    return result;
}

}  // namespace

Pager::Pager(std::string baseUrl) : baseUrl_(std::move(baseUrl)), separator_(SEPARATOR) {
    margin_ = readMargin();
}

Pager::Pager() : Pager(std::string()) {}

void Pager::init() {
    separator_ = SEPARATOR;
    margin_ = readMargin();
}

int32_t Pager::readMargin() {
    return SettingsAccessor().getInt(KEY_HISTORY_PAGER_MARGIN, DEFAULT_MARGIN);
}

std::string Pager::makeLink(int32_t page) const {
    return formatLink(LINK_FORMAT, baseUrl_, page);
}

std::string Pager::render(int32_t current, int32_t total) const {
    return renderWith(current, total, [this](int32_t page) { return makeLink(page); });
}

std::string Pager::renderWith(int32_t current, int32_t total,
                              const std::function<std::string(int32_t)>& link) const {
    if (total == 0) {
        return std::string();
    }
    // Widened so that current plus or minus margin cannot overflow.
    const int64_t at = current;
    const int64_t last = total;
    const int64_t low = at - margin_;
    const int64_t high = at + margin_;
    std::string row = separator_;
    bool first = true;
    const auto item = [&](int64_t page) {
        std::string text;
        // The first and last pages win over the ellipsis. Take current 5, total 10, margin 2: low
        // is 3 and high is 7, so the row is " | 1 | ... | 3 | 4 | 5 | 6 | 7 | ... | 10 | ", where
        // 5 is the plain number.
        if (page == 1 || page == last || (low <= page && page <= high)) {
            text = page == at ? std::to_string(page) : link(static_cast<int32_t>(page));
        } else if (page == low - 1 || page == high + 1) {
            text = ELLIPSIS;
        } else {
            return;
        }
        if (!first) {
            row += separator_;
        }
        row += text;
        first = false;
    };
    // Pages other than the first and the last give an item only from one below the window
    // to one above it (both ends swap for a negative margin).
    if (last >= 1) {
        // For a negative total no item is added, and the row is just the separator twice.
        item(1);
    }
    // With the example, from is 2 and to is 8, so page 9 is never visited.
    const int64_t from = std::max<int64_t>(2, std::min(low, high) - 1);
    const int64_t to = std::min<int64_t>(last - 1, std::max(low, high) + 1);
    for (int64_t page = from; page <= to; ++page) {
        item(page);
    }
    // Kept apart from the first page so that a total of 1 lists page 1 only once.
    if (last >= 2) {
        item(last);
    }
    return row + separator_;
}

UserListPager::UserListPager() : Pager() {}

// Each listed byte becomes backslash, x and two lowercase hex digits; for example, "a'b" becomes
// "a\x27b". Bytes above 0x7F pass unchanged.
std::string UserListPager::escapeScriptString(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '\'' || c == '"' || c == '\\' || c == '<' ||
            c == '>' || c == '&') {
            char code[5];
            // Five bytes hold the backslash, the x, two hex digits and the terminator.
            std::snprintf(code, sizeof code, "\\x%02x", byte);
            escaped += code;
        } else {
            escaped += c;
        }
    }
    return escaped;
}

std::string UserListPager::makeLink(const std::string& groupId, int32_t page) const {
    return formatLink(USER_LIST_LINK_FORMAT, escapeScriptString(groupId), page);
}

std::string UserListPager::render(const std::string& groupId, int32_t current,
                                  int32_t total) const {
    return renderWith(current, total,
                      [this, &groupId](int32_t page) { return makeLink(groupId, page); });
}

}  // namespace Qmsy::CGI
