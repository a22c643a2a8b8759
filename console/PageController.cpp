#include "console/PageController.h"

#include "console/CGI.h"
#include "console/CgiRequest.h"
#include "console/FormToken.h"
#include "console/Messages.h"
#include "console/PageGenerator.h"
#include "console/PageOutput.h"
#include "console/Templates.h"
#include "runtime/Logger.h"
#include "store/ServiceManager.h"
#include "store/UserService.h"
#include "store/Users.h"

namespace Qmsy::CGI {

namespace {

constexpr char TYPE_PARAM[] = "type";
constexpr char TYPE_JSON[] = "json";

void assignView(const std::shared_ptr<PageContents>& contents, const std::string& templateName,
                const std::string& message, const std::string& backPage,
                const std::string& otherParams, bool withButton) {
    contents->setTitle(Message::PAGE_TITLE);
    contents->setTemplate(templateName);
    Logger::debug("output template: " + templateName);
    if (withButton) {
        contents->showSection(Marker::BUTTON_SECTION);
    }
    contents->setValue(Marker::MESSAGE, message);
    contents->setValue(Marker::BACK_PAGE, backPage);
    if (!otherParams.empty()) {
        contents->setValue(Marker::OTHER_PARAMS, otherParams);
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
    contents->setValue(Marker::CGI_NAME, getCgiName());
    if (cgi_ != nullptr && cgi_->getLoginUser().hasSession()) {
        contents->setValue(Marker::FORM_TOKEN, FormToken::of(cgi_->getLoginUser()));
    }
    assign(contents);
    return generator.output();
}

bool PageController::isGet() const {
    return request_->isGet();
}

bool PageController::isPost() const {
    return request_->isPost();
}

bool PageController::asksForJson() const {
    if (isGet()) {
        return request_->getGetParam(TYPE_PARAM) == TYPE_JSON;
    }
    if (isPost()) {
        return request_->getPostParam(TYPE_PARAM) == TYPE_JSON;
    }
    return false;
}

void PageController::answerJson(const std::string& json) {
    header_ = jsonContentType();
    body_ = json;
}

void PageController::assignErrorView(const std::shared_ptr<PageContents>& contents,
                                     const std::string& backPage, const std::string& otherParams) {
    assignView(contents, Template::ERROR_VIEW, message_, backPage, otherParams, true);
}

void PageController::assignNoticeView(const std::shared_ptr<PageContents>& contents,
                                      const std::string& notice, const std::string& backPage,
                                      const std::string& otherParams, bool withButton) {
    assignView(contents, Template::NOTICE_VIEW, notice, backPage, otherParams, withButton);
}

std::shared_ptr<DB::Users> PageController::findRegisteredUsers(int32_t hvUserId) {
    if (hvUserId <= 0) {
        return nullptr;
    }
    std::shared_ptr<DB::Users> users =
        Service::ServiceManager::getInstance().getUserService().findUsersByHvUserId(hvUserId);
    return users->getId() > 0 ? users : nullptr;
}

}  // namespace Qmsy::CGI
