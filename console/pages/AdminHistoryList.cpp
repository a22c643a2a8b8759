/*
 * Lists the history of all users. The constructor gives HistoryList the page's name, template,
 * page-size setting key and 20. execute parses the page number from the query, then loads all
 * history.
 */
#include "console/pages/AdminHistoryList.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "console/CgiRequest.h"
#include "console/PageOutput.h"
#include "console/PageTable.h"
#include "console/Templates.h"
#include "runtime/Logger.h"
#include "store/SettingsKeys.h"

namespace Qmsy::CGI::Page {

AdminHistoryList::AdminHistoryList()
    : HistoryList({"AdminHistoryList", Template::ADMIN_HISTORY_LIST,
                   KEY_ADMIN_HISTORY_LIST_PAGE_SHOW_NUM, 20}) {}

int32_t AdminHistoryList::parsePageNo(const std::string& text) {
    // strtoll reads the leading number: "3x" gives 3, "abc" gives 0, "-2" stays -2, and
    // "99999999999" is clamped to the int32 maximum.
    const long long number = std::strtoll(text.c_str(), nullptr, 10);
    const auto page = static_cast<int32_t>(std::clamp<long long>(
        number, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    // Only 0 becomes 1, which also covers a missing or unreadable parameter; negative numbers pass
    // through.
    return page == 0 ? 1 : page;
}

void AdminHistoryList::execute() {
    Logger::trace("AdminHistoryList::execute()");
    currentPage_ = parsePageNo(request_->getGetParam(PARAM_PAGE_NO));
    Logger::debug("_currentPage : " + std::to_string(currentPage_));
    loadAllHistory();
}

std::string AdminHistoryList::pagerUrl() const {
    return getCgiName() + "?page=" + PageCode::ADMIN_HISTORY_LIST;
}

std::string AdminHistoryList::errorBackPage() const {
    return PageCode::ADMIN_MENU;
}

}  // namespace Qmsy::CGI::Page
