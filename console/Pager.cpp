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

}  // namespace Qmsy::CGI
