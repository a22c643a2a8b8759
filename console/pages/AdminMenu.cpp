#include "console/pages/AdminMenu.h"

#include "console/PageOutput.h"
#include "runtime/Logger.h"

namespace Qmsy::CGI::Page {

namespace {

constexpr char TEMPLATE[] = "revevu_am.tpl";

}  // namespace

AdminMenu::AdminMenu() {
    adminPage_ = true;
}

void AdminMenu::execute() {}

void AdminMenu::assign(const std::shared_ptr<PageContents>& contents) {
    Logger::trace("AdminMenu::assign()");
    contents->setTemplate(TEMPLATE);
    Logger::debug(std::string("output template: ") + TEMPLATE);
    contents->setValue("CGI_NAME", getCgiName());
}

}  // namespace Qmsy::CGI::Page
