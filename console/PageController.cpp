/*
 * Implements the base page that every page of the table derives from. render calls buildHTML,
 * which makes a PageGenerator, sets the title, CGI_NAME and, for a login user, the form token and
 * account, then hands the contents to the virtual assign. answerJson and answerRedirect replace
 * the header and body that buildHTML set. The error and notice views share assignView, which sets
 * the template, shows the button section and fills the way back. isGet, isPost and asksForJson
 * dereference request_ unchecked, so setContext must come before any of them.
 */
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

// The value BACK_HISTORY takes when the button should go back through the browser's history.
constexpr char THROUGH_HISTORY[] = "history";

// Common to the error and notice views. OTHER_PARAMS and BACK_HISTORY are set only when wanted, so
// otherwise they stay unset and expand empty in the template.
void assignView(const std::shared_ptr<PageContents>& contents, const std::string& templateName,
                const std::string& message, const std::string& backPage,
                const std::string& otherParams, bool throughHistory) {
    contents->setTitle(Message::PAGE_TITLE);
    contents->setTemplate(templateName);
    Logger::debug("output template: " + templateName);
    contents->showSection(Marker::BUTTON_SECTION);
    contents->setValue(Marker::MESSAGE, message);
    contents->setValue(Marker::BACK_PAGE, backPage);
    if (!otherParams.empty()) {
        contents->setValue(Marker::OTHER_PARAMS, otherParams);
    }
    if (throughHistory) {
        contents->setValue(Marker::BACK_HISTORY, THROUGH_HISTORY);
    }
}

}  // namespace

PageController::PageController() : adminPage_(false), cgi_(nullptr), request_(nullptr) {}

PageController::~PageController() = default;

void PageController::execute() {}

void PageController::render() {
    // buildHTML runs assign, which may set message_, so the JSON check below must come after it.
    body_ = buildHTML();
    // A failure the page kept as its message (in execute or in assign) is answered as the
    // JSON error object when the request asked for JSON.
    if (request_ != nullptr && hasMessage() && asksForJson()) {
        answerJson(jsonError(message_));
    }
}

void PageController::assign(const std::shared_ptr<PageContents>& /*contents*/) {}

void PageController::setContext(CGI* cgi, CgiRequest* request) {
    cgi_ = cgi;
    request_ = request;
}

std::string PageController::buildHTML() {
    Logger::trace("PageController::buildHTML()");
    PageGenerator generator;
    // Set here and not in render, so a page that calls buildHTML itself also gets the HTML header.
    header_ = htmlContentType();
    const std::shared_ptr<PageContents> contents = generator.getContents();
    contents->setTitle(Message::PAGE_TITLE);
    contents->setValue(Marker::CGI_NAME, getCgiName());
    // The null checks let a page without context still be built. The token needs only a session,
    // but the account needs a logged-in user, so either marker can be left empty.
    if (cgi_ != nullptr && cgi_->getLoginUser().hasSession()) {
        contents->setValue(Marker::FORM_TOKEN, FormToken::of(cgi_->getLoginUser()));
    }
    if (cgi_ != nullptr && cgi_->getLoginUser().isLoggedIn()) {
        contents->setValue(Marker::FORM_ACCOUNT, FormToken::accountOf(cgi_->getLoginUser()));
    }
    // assign runs after the common markers, so a page may overwrite any of them.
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
    return request_->asksForJson();
}

void PageController::answerJson(const std::string& json) {
    header_ = jsonContentType();
    body_ = json;
}

void PageController::answerRedirect(const std::string& location) {
    header_ = redirectHeader(location);
    body_.clear();
}

void PageController::assignErrorView(const std::shared_ptr<PageContents>& contents,
                                     const std::string& backPage, const std::string& otherParams,
                                     bool throughHistory) {
    if (message_ == Message::SESSION_INVALID) {
        // The way back is a login through the option menu: a page of the console would fail
        // again the same way.
        assignMessageView(contents);
        return;
    }
    // All other messages get the full error view with its button back.
    assignView(contents, Template::ERROR_VIEW, message_, backPage, otherParams, throughHistory);
}

// Shows no BUTTON_SECTION, which leaves the view without a button. The title comes from buildHTML.
void PageController::assignMessageView(const std::shared_ptr<PageContents>& contents) {
    contents->setTemplate(Template::ERROR_VIEW);
    Logger::debug(std::string("output template: ") + Template::ERROR_VIEW);
    contents->setValue(Marker::MESSAGE, message_);
}

void PageController::assignNoticeView(const std::shared_ptr<PageContents>& contents,
                                      const std::string& notice, const std::string& backPage,
                                      const std::string& otherParams) {
    assignView(contents, Template::NOTICE_VIEW, notice, backPage, otherParams, false);
}

std::shared_ptr<DB::Users> PageController::findRegisteredUsers(int32_t hvUserId) {
    // A number of zero or less is refused without asking the user service.
    if (hvUserId <= 0) {
        return nullptr;
    }
    std::shared_ptr<DB::Users> users =
        Service::ServiceManager::getInstance().getUserService().findUsersByHvUserId(hvUserId);
    // A row whose id is not positive counts as no row, so callers only need to test for null.
    return users->getId() > 0 ? users : nullptr;
}

}  // namespace Qmsy::CGI
