#include "console/PageController.h"

#include "console/CgiRequest.h"
#include "console/Messages.h"
#include "console/PageGenerator.h"
#include "console/PageOutput.h"
#include "runtime/Logger.h"

namespace Qmsy::CGI {

namespace {

void assignView(const std::shared_ptr<PageContents>& contents, const std::string& templateName,
                const std::string& message, const std::string& backPage,
                const std::string& otherParams) {
    contents->setTitle(Message::PAGE_TITLE);
    contents->setTemplate(templateName);
    Logger::debug("output template: " + templateName);
    contents->showSection("BUTTON_SECTION");
    contents->setValue("MESSAGE", message);
    contents->setValue("BACK_PAGE", backPage);
    if (!otherParams.empty()) {
        contents->setValue("OTHER_PARAMS", otherParams);
    }
}

}  // namespace

PageController::PageController() : adminPage_(false), cgi_(nullptr), request_(nullptr) {}

PageController::~PageController() = default;

void PageController::execute() {}

void PageController::render() {
    body_ = buildHTML();
}

void PageController::assign(const std::shared_ptr<PageContents>& /*contents*/) {}

void PageController::setContext(CGI* cgi, CgiRequest* request) {
    cgi_ = cgi;
    request_ = request;
}

std::string PageController::buildHTML() {
    Logger::trace("PageController::buildHTML()");
    PageGenerator generator;
    header_ = htmlContentType();
    const std::shared_ptr<PageContents> contents = generator.getContents();
    contents->setTitle(Message::PAGE_TITLE);
    contents->setValue("CGI_NAME", getCgiName());
    assign(contents);
    return generator.output();
}

bool PageController::isGet() const {
    return request_->isGet();
}

bool PageController::isPost() const {
    return request_->isPost();
}

void PageController::assignErrorView(const std::shared_ptr<PageContents>& contents,
                                     const std::string& backPage, const std::string& otherParams) {
    assignView(contents, "revevu_e.tpl", message_, backPage, otherParams);
}

void PageController::assignNoticeView(const std::shared_ptr<PageContents>& contents,
                                      const std::string& notice, const std::string& backPage,
                                      const std::string& otherParams) {
    assignView(contents, "revevu_notice.tpl", notice, backPage, otherParams);
}

}  // namespace Qmsy::CGI
