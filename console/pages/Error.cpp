#include "console/pages/Error.h"

#include "runtime/Logger.h"

namespace Qmsy::CGI::Page {

namespace {

constexpr char TEMPLATE[] = "revevu_e.tpl";

}  // namespace

void Error::execute() {
    Logger::trace("Error::execute()");
}

void Error::assign(const std::shared_ptr<PageContents>& contents) {
    Logger::trace("Error::assign()");
    contents->setTemplate(TEMPLATE);
    Logger::debug(std::string("output template: ") + TEMPLATE);
    contents->setValue("MESSAGE", getMessage());
}

}  // namespace Qmsy::CGI::Page
