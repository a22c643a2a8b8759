/*
 * Lists the logged-in user's own log rows of type 30 and above. Its page links lead back to "uhl",
 * and both its list and its error view return to the calendar settings page.
 */
#include "console/pages/UserHistoryList.h"

#include "console/CGI.h"
#include "console/LoginUser.h"
#include "console/PageOutput.h"
#include "console/PageTable.h"
#include "console/Templates.h"
#include "runtime/Logger.h"
#include "store/SettingsKeys.h"

namespace Qmsy::CGI::Page {

// 30 is minType, so rows of type 30 and above are listed.
UserHistoryList::UserHistoryList()
    : HistoryList({"UserHistoryList", Template::USER_HISTORY_LIST,
                   KEY_USER_HISTORY_LIST_PAGE_SHOW_NUM, 30}) {}

void UserHistoryList::execute() {
    Logger::trace("UserHistoryList::execute()");
    // currentPage_ must be set before loadUserHistory computes the offset. An unregistered login
    // user ends up as the page's message rather than as a failed request.
    catchInto([this] {
        currentPage_ = readPageNo();
        loadUserHistory(findUsersId(cgi_->getLoginUser().getHvUserId()));
    });
}

int32_t UserHistoryList::readPageNo() const {
    return readStrictPageNo("page_no param is invalid : ", true);
}

std::string UserHistoryList::pagerUrl() const {
    return getCgiName() + "?page=" + PageCode::USER_HISTORY_LIST;
}

void UserHistoryList::assignWayBack(const std::shared_ptr<PageContents>& contents) const {
    contents->setValue(Marker::BACK_PAGE, PageCode::CALENDAR_SETTING);
}

std::string UserHistoryList::errorBackPage() const {
    return PageCode::CALENDAR_SETTING;
}

}  // namespace Qmsy::CGI::Page
