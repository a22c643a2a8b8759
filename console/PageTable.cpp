/*
 * Builds the page table once, as a function-local static. findPage scans it in order and returns a
 * pointer into it that stays valid for the process.
 */
#include "console/PageTable.h"

#include "console/PageController.h"
#include "console/pages/AdminMenu.h"
#include "console/pages/CalendarSetting.h"

namespace Qmsy::CGI {

const std::vector<PageEntry>& pageTable() {
    static const std::vector<PageEntry> table = {
        {PageCode::ADMIN_MENU, true, &createPage<Page::AdminMenu>},
        {PageCode::CALENDAR_SETTING, false, &createPage<Page::CalendarSetting>},
    };
    return table;
}

const PageEntry* findPage(const std::string& code) {
    for (const PageEntry& entry : pageTable()) {
        // Compares a std::string with a C string, so the match is exact and case-sensitive.
        if (code == entry.code) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace Qmsy::CGI
