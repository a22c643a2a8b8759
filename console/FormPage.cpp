/*
 * Carries out the shared flow of form pages: runGuarded turns a Qmsy::Exception from the page's
 * work into its message, and render answers with a redirect, JSON or HTML. For HTML, assign picks
 * one view from the message and the mode.
 */
#include "console/FormPage.h"

#include <utility>

#include "console/PageOutput.h"
#include "runtime/Exception.h"
#include "runtime/Logger.h"

namespace Qmsy::CGI {

namespace {

constexpr char TYPE_HTML[] = "html";
constexpr char TYPE_JSON[] = "json";

}  // namespace

FormPage::FormPage(std::string className) : className_(std::move(className)) {}

void FormPage::readAnswerType() {
    // Decided once, after setContext; type_ stays empty before this call, so render then builds
    // HTML.
    type_ = asksForJson() ? TYPE_JSON : TYPE_HTML;
}

bool FormPage::runGuarded(const std::function<void()>& work) {
    try {
        work();
        return true;
    } catch (const Exception& e) {
        Logger::error("error: " + e.message());
        setMessage(e.message());
        return false;
    }
}

void FormPage::render() {
    // A requested redirect wins over both JSON and HTML.
    if (!redirect_.empty()) {
        answerRedirect(redirect_);
    } else if (type_ == TYPE_JSON) {
        answerJson(jsonAnswer());
    } else {
        setBody(buildHTML());
    }
}

std::string FormPage::jsonAnswer() const {
    return jsonStatus(getMessage());
}

void FormPage::assign(const std::shared_ptr<PageContents>& contents) {
    Logger::trace(className_ + "::assign()");
    // The message is checked before the mode, so any failure shows the error view whatever mode
    // had been set.
    if (hasMessage()) {
        Logger::trace(className_ + "::assignError()");
        assignErrorView(contents, backPage(), otherParams(), errorBackThroughHistory());
    } else if (mode_ == MODE_INPUT) {
        Logger::trace(className_ + "::assignInput()");
        assignInput(contents);
    } else if (mode_ == MODE_COMPLETE) {
        Logger::trace(className_ + "::assignComplete()");
        assignNoticeView(contents, completionNotice(), backPage(), otherParams());
    }
}

}  // namespace Qmsy::CGI
