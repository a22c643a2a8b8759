/*
 * Shows the administrator's menu: execute has no work, and assign sets only the menu template and
 * the CGI name its links use.
 */
#include "console/pages/AdminMenu.h"

#include "console/PageOutput.h"
#include "console/Templates.h"
#include "runtime/Logger.h"

namespace Qmsy::CGI::Page {

void AdminMenu::execute() {}

void AdminMenu::assign(const std::shared_ptr<PageContents>& contents) {
    Logger::trace("AdminMenu::assign()");
    contents->setTemplate(Template::ADMIN_MENU);
    Logger::debug(std::string("output template: ") + Template::ADMIN_MENU);
    contents->setValue(Marker::CGI_NAME, getCgiName());
}

}  // namespace Qmsy::CGI::Page
