// Base of the pages with a form: one path for their work, their three views and their JSON
// status answer.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "console/PageController.h"

namespace Qmsy::CGI {

// A form page reads the answer type (readAnswerType) and does its work in execute inside
// runGuarded, which turns a Qmsy::Exception into the page's message, and sets the mode: input
// when the form is to be shown, complete after a change or a requested action.
//
// render answers jsonAnswer() (by default the JSON status of the page's message) when the
// request asked for "type" "json", else the HTML page, whose assign fills one view: the error
// view when the page has a message, else the page's form (assignInput) for mode input, the
// notice view with completionNotice() for mode complete, nothing for mode none. Both views
// lead back to backPage() with otherParams(); the error view of a POST goes back in the
// browser's history instead (to the form as it was filled in) while errorBackThroughHistory
// says so. A page that asked for redirectTo answers the redirect instead. Trace lines name
// the page's class:
// "<class>::assign()", "<class>::assignError()", "<class>::assignInput()",
// "<class>::assignComplete()".
//
// A page of this kind is a constructor naming its class, execute, assignInput, backPage and
// completionNotice; changes under the user's lock go through changeUnderUserLock
// (UserLockChange.h).
class FormPage : public PageController {
  public:
    void render() override;
    void assign(const std::shared_ptr<PageContents>& contents) override;

    // For tests only.
    Mode getMode() const { return mode_; }
    // "html" or "json"; empty until readAnswerType.
    const std::string& getType() const { return type_; }
    bool answersJson() const { return type_ == "json"; }

  protected:
    // `className` names the page in its trace lines ("CalendarSetting").
    explicit FormPage(std::string className);

    void setMode(Mode mode) { mode_ = mode; }
    // The answer type of the request: "json" when its "type" parameter is exactly "json"
    // (asksForJson), else "html". REQUIRES: setContext called.
    void readAnswerType();
    // Answers "303 See Other" to `location` (see PageController::answerRedirect) in place of
    // the page.
    void redirectTo(const std::string& location) { redirect_ = location; }
    // Runs `work`. A Qmsy::Exception from it is logged at error level as "error: " and its
    // message, and the message becomes the page's; the mode keeps the value it had then.
    // Other exceptions pass. True when `work` ended normally.
    bool runGuarded(const std::function<void()>& work);

    // The form into `contents`: its template and values; the frame's title and CGI_NAME are
    // set already.
    virtual void assignInput(const std::shared_ptr<PageContents>& contents) = 0;
    // The page code both views lead back to, and what follows it in the link ("&uid=12").
    virtual std::string backPage() const = 0;
    virtual std::string otherParams() const { return std::string(); }
    // Whether the error view's button goes back in the browser's history; by default for a
    // POST, whose form the browser then shows as it was filled in.
    virtual bool errorBackThroughHistory() const { return isPost(); }
    // The text of the notice view (MS932).
    virtual std::string completionNotice() const = 0;
    // The body of a JSON answer (MS932); by default jsonStatus of the page's message.
    virtual std::string jsonAnswer() const;

    const std::string& className() const { return className_; }

  private:
    std::string className_;
    std::string type_;
    std::string redirect_;
    Mode mode_ = MODE_NONE;
};

}  // namespace Qmsy::CGI
