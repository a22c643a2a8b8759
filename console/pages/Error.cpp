#include "console/pages/Error.h"

#include "console/Templates.h"
#include "runtime/Logger.h"

namespace Qmsy::CGI::Page {

void Error::execute() {
    Logger::trace("Error::execute()");
}

void Error::setWayBack(const std::string& backPage, bool throughHistory) {
    hasWayBack_ = true;
    backPage_ = backPage;
    throughHistory_ = throughHistory;
}

void Error::assign(const std::shared_ptr<PageContents>& contents) {
    Logger::trace("Error::assign()");
    if (hasWayBack_) {
        assignErrorView(contents, backPage_, "", throughHistory_);
        return;
    }
    contents->setTemplate(Template::ERROR_VIEW);
    Logger::debug(std::string("output template: ") + Template::ERROR_VIEW);
    contents->setValue(Marker::MESSAGE, getMessage());
}

}  // namespace Qmsy::CGI::Page
