#include "console/Pager.h"

#include <utility>

#include "console/StrictNumber.h"
#include "runtime/Logger.h"
#include "store/SettingsAccessor.h"

namespace Qmsy::CGI {

Pager::Pager(std::string baseUrl)
    : baseUrl_(std::move(baseUrl)), separator_(SEPARATOR), margin_(readMargin()) {}

Pager::Pager() : Pager(std::string()) {}

void Pager::init() {
    separator_ = SEPARATOR;
    margin_ = readMargin();
}

int32_t Pager::readMargin() {
    const std::string value = SettingsAccessor().get(SECTION_SETTINGS, KEY_HISTORY_PAGER_MARGIN);
    int32_t margin = DEFAULT_MARGIN;
    std::string failure;
    if (!readStrictInt(value, margin, failure)) {
        Logger::debug("bad param(KEY_HISTORY_PAGER_MARGIN): ", "", 0);
        return DEFAULT_MARGIN;
    }
    return margin;
}

std::string Pager::makeLink(int32_t page) const {
    const std::string number = std::to_string(page);
    return "<a href=\"" + baseUrl_ + "&page_no=" + number + "\" class=\"pager_link\">" + number +
           "</a>";
}

std::string Pager::render(int32_t current, int32_t pages) const {
    return renderWith(current, pages, [this](int32_t page) { return makeLink(page); });
}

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
