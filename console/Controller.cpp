/*
 * Chooses the page object for a request's page code from the page table. Unknown codes and
 * administrator pages asked for by other users are refused with an exception.
 */
#include "console/Controller.h"

#include "console/CGI.h"
#include "console/Messages.h"
#include "console/PageController.h"
#include "console/PageTable.h"
#include "runtime/Exception.h"
#include "runtime/Logger.h"

namespace Qmsy::CGI {

std::shared_ptr<PageController> Controller::decideController(CGI& cgi, const std::string& page) {
    Logger::trace("Controller::decideController()");
    Logger::debug("page: " + Logger::shorten(page));
    const PageEntry* entry = findPage(page);
    if (entry == nullptr) {
        Logger::error("page is unknown.");
        throw Exception(Message::NO_CONTENT, 0);
    }
    // Both checks come before create, so a refused page is never constructed.
    if (entry->forAdministrators && !cgi.getLoginUser().isAdmin()) {
        Logger::error("Don't have permission to view page.");
        throw Exception(Message::NOT_ADMINISTRATOR, 0);
    }
    std::shared_ptr<PageController> controller = entry->create();
    // The table's flag is passed on so the page itself knows it is an administrator page.
    controller->setAdminPage(entry->forAdministrators);
    return controller;
}

}  // namespace Qmsy::CGI
