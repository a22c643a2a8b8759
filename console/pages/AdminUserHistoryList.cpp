/*
 * Lists one user's history for the administrator. Inside catchInto, execute reads the uid and page
 * number, looks up that user's row and loads its history, in that order. usersId_ stays 0 until
 * the lookup returns, so an earlier failure makes the error view lead to the user list. uidParams
 * carries the uid into the pager and the way back.
 */
#include "console/pages/AdminUserHistoryList.h"

#include "console/CgiRequest.h"
#include "console/Messages.h"
#include "console/PageOutput.h"
#include "console/PageTable.h"
#include "console/Templates.h"
#include "runtime/DecimalText.h"
#include "runtime/Exception.h"
#include "runtime/Logger.h"
#include "store/SettingsKeys.h"

namespace Qmsy::CGI::Page {

AdminUserHistoryList::AdminUserHistoryList()
    : HistoryList({"AdminUserHistoryList", Template::USER_HISTORY_LIST,
                   KEY_USER_HISTORY_LIST_PAGE_SHOW_NUM, 30}) {}

void AdminUserHistoryList::execute() {
    Logger::trace("AdminUserHistoryList::execute()");
    catchInto([this] {
        uid_ = readUid();
        currentPage_ = readPageNo();
        usersId_ = findUsersId(uid_);
        loadUserHistory(usersId_);
    });
}

int32_t AdminUserHistoryList::readPageNo() const {
    return readStrictPageNo("page_no param is invalid.", false);
}

int32_t AdminUserHistoryList::readUid() const {
    int32_t uid = 0;
    std::string failure;
    if (!readSignedDigits(request_->getGetParam(PARAM_UID), uid, failure)) {
        Logger::error("uid param is invalied : " + failure);
        throw Exception(Message::USER_NOT_SPECIFIED, 0);
    }
    return uid;
}

std::string AdminUserHistoryList::uidParams() const {
    // For uid 7 this gives "&uid=7", appended to both the pager URL and the back link.
    return "&uid=" + std::to_string(uid_);
}

std::string AdminUserHistoryList::pagerUrl() const {
    return getCgiName() + "?page=" + PageCode::ADMIN_USER_HISTORY_LIST + uidParams();
}

void AdminUserHistoryList::assignWayBack(const std::shared_ptr<PageContents>& contents) const {
    contents->setValue(Marker::BACK_PAGE, PageCode::ADMIN_CALENDAR_SETTING);
    contents->setValue(Marker::OTHER_OPTIONS, uidParams());
}

std::string AdminUserHistoryList::errorBackPage() const {
    // Positive only after findUsersId gave a row. Without one, the error view goes to the user
    // list and carries no uid (see errorOtherParams).
    return usersId_ > 0 ? PageCode::ADMIN_CALENDAR_SETTING : PageCode::ADMIN_USER_LIST;
}

std::string AdminUserHistoryList::errorOtherParams() const {
    return usersId_ > 0 ? uidParams() : std::string();
}

}  // namespace Qmsy::CGI::Page
