#include "console/Controller.h"

#include "console/CGI.h"
#include "console/Messages.h"
#include "console/PageController.h"
#include "console/pages/AdminMenu.h"
#include "runtime/Exception.h"
#include "runtime/Logger.h"

namespace Qmsy::CGI {

namespace {

struct PageEntry {
    const char* code;
    std::shared_ptr<PageController> (*create)();
};

template <typename P>
std::shared_ptr<PageController> create() {
    return std::make_shared<P>();
}

const PageEntry PAGES[] = {
    {"am", &create<Page::AdminMenu>},
};

}  // namespace

std::shared_ptr<PageController> Controller::decideController(CGI& cgi, const std::string& page) {
    Logger::trace("Controller::decideController()");
    Logger::debug("page: " + Logger::shorten(page));
    std::shared_ptr<PageController> controller;
    for (const PageEntry& entry : PAGES) {
        if (page == entry.code) {
            controller = entry.create();
            break;
        }
    }
    if (!controller) {
        Logger::error("page is unknown.");
        throw Exception(Message::NO_CONTENT, 0);
    }
    if (controller->isAdminPage() && !cgi.getLoginUser().isAdmin()) {
        Logger::error("Don't have permission to view page.");
        throw Exception(Message::NOT_ADMINISTRATOR, 0);
    }
    return controller;
}

}  // namespace Qmsy::CGI
