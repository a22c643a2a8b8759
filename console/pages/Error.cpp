/*
 * Shows a failed request's message: the error view with its button back when setWayBack was
 * called, otherwise the bare message view.
 */
#include "console/pages/Error.h"

#include "runtime/Logger.h"

namespace Qmsy::CGI::Page {

void Error::execute() {
    Logger::trace("Error::execute()");
}

void Error::setWayBack(const std::string& backPage, bool throughHistory,
                       const std::string& otherParams) {
    // This flag alone picks the error view in assign, so even an empty backPage, which means the
    // start page, gets a button.
    hasWayBack_ = true;
    backPage_ = backPage;
    otherParams_ = otherParams;
    throughHistory_ = throughHistory;
}

void Error::assign(const std::shared_ptr<PageContents>& contents) {
    Logger::trace("Error::assign()");
    if (hasWayBack_) {
        assignErrorView(contents, backPage_, otherParams_, throughHistory_);
    } else {
        assignMessageView(contents);
    }
}

}  // namespace Qmsy::CGI::Page
