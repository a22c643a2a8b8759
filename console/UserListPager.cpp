#include "console/UserListPager.h"

namespace Qmsy::CGI {

namespace {

// `text` inside a single-quoted script string inside a double-quoted HTML attribute: the
// characters that could end either or start a character reference, and control characters, as \xHH
// escapes.
std::string scriptStringInAttribute(const std::string& text) {
    static const char HEX[] = "0123456789ABCDEF";
    std::string escaped;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool special = c == '\'' || c == '"' || c == '\\' || c == '<' || c == '>' ||
                             c == '&' || byte < 0x20 || byte == 0x7F;
        if (special) {
            escaped += "\\x";
            escaped += HEX[byte >> 4];
            escaped += HEX[byte & 0x0F];
        } else {
            escaped += c;
        }
    }
    return escaped;
}

}  // namespace

UserListPager::UserListPager() : Pager() {
    init();
}

std::string UserListPager::makeLink(const std::string& groupId, int32_t page) {
    const std::string number = std::to_string(page);
    return "<a href=\"javascript:void(0)\" onclick=\"showUsers('" +
           scriptStringInAttribute(groupId) + "','" + number + "')\" class=\"pager_link\">" +
           number + "</a>";
}

std::string UserListPager::render(const std::string& groupId, int32_t current,
                                  int32_t pages) const {
    return renderWith(current, pages, [&groupId](int32_t page) { return makeLink(groupId, page); });
}

}  // namespace Qmsy::CGI
