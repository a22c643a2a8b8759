#include "console/PageTable.h"

#include "console/PageController.h"
#include "console/pages/AdminAlertMail.h"
#include "console/pages/AdminCalendarSetting.h"
#include "console/pages/AdminHistoryList.h"
#include "console/pages/AdminMenu.h"
#include "console/pages/AdminUserHistoryList.h"
#include "console/pages/AdminUserList.h"
#include "console/pages/CalendarSetting.h"
#include "console/pages/UserHistoryList.h"

namespace Qmsy::CGI {

const std::vector<PageEntry>& pageTable() {
    static const std::vector<PageEntry> table = {
        {PageCode::ADMIN_MENU, true, &createPage<Page::AdminMenu>},
        {PageCode::CALENDAR_SETTING, false, &createPage<Page::CalendarSetting>},
        {PageCode::ADMIN_CALENDAR_SETTING, true, &createPage<Page::AdminCalendarSetting>},
        {PageCode::USER_HISTORY_LIST, false, &createPage<Page::UserHistoryList>},
        {PageCode::ADMIN_HISTORY_LIST, true, &createPage<Page::AdminHistoryList>},
        {PageCode::ADMIN_USER_HISTORY_LIST, true, &createPage<Page::AdminUserHistoryList>},
        {PageCode::ADMIN_USER_LIST, true, &createPage<Page::AdminUserList>},
        {PageCode::ADMIN_ALERT_MAIL, true, &createPage<Page::AdminAlertMail>},
    };
    return table;
}

const PageEntry* findPage(const std::string& code) {
    for (const PageEntry& entry : pageTable()) {
        if (code == entry.code) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace Qmsy::CGI
