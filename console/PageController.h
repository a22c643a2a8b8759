// Base of every page: context, calling order, the HTML answer, the JSON answer and the views
// of the form pages.
#pragma once

#include <memory>
#include <string>

#include "console/PageContents.h"

namespace Qmsy::DB {
class Users;
}

namespace Qmsy::CGI {

class CGI;
class CgiRequest;

// A page lives for one request: built by the page table (PageTable.h), which also marks it
// for administrators, given its context, executed, rendered, asked for header and body,
// destroyed. execute reads the parameters and does the page's work; render sets header and
// body: by default the HTML page that assign fills, or, through answerJson, a JSON body. A
// failure answers the JSON error object whenever the request asked for JSON: a message the
// page kept (render), a Qmsy::Exception that escapes execute, render or assign
// (CGI::answerError, which else answers the error page). The pages with a form derive from
// FormPage, which holds their common path.
class PageController {
  public:
    // The state of a page with a form.
    enum Mode { MODE_NONE = 0, MODE_INPUT = 1, MODE_COMPLETE = 2 };

    PageController();
    virtual ~PageController();
    PageController(const PageController&) = delete;
    PageController& operator=(const PageController&) = delete;

    // The base does nothing.
    virtual void execute();
    // The base sets the body to buildHTML(); when the page has a message then and the
    // request asked for JSON, the JSON error object with that message instead.
    virtual void render();
    // The base does nothing.
    virtual void assign(const std::shared_ptr<PageContents>& contents);

    // Neither pointer is owned; both outlive the page.
    void setContext(CGI* cgi, CgiRequest* request);
    // The HTML content type as header, then the frame with title and CGI_NAME set and the
    // contents filled by assign.
    std::string buildHTML();

    void setMessage(const std::string& message) { message_ = message; }
    const std::string& getMessage() const { return message_; }
    bool hasMessage() const { return !message_.empty(); }
    const std::string& getHeader() const { return header_; }
    void setHeader(const std::string& header) { header_ = header; }
    const std::string& getBody() const { return body_; }
    // The request's method; REQUIRES: setContext called.
    bool isGet() const;
    bool isPost() const;
    // For tests only.
    bool isAdminPage() const { return adminPage_; }
    // Set by the page table from its row.
    void setAdminPage(bool adminPage) { adminPage_ = adminPage; }

  protected:
    // True when the "type" parameter of the request's method (the query of a GET, the form
    // of a POST) is exactly "json"; false for any other method. REQUIRES: setContext called.
    bool asksForJson() const;
    // The JSON answer: the JSON content type as header and `json` (MS932) as body.
    void answerJson(const std::string& json);
    // The answer "303 See Other" to `location` (the program's name and a query, resolved by
    // the browser against the request's address), with an empty body.
    void answerRedirect(const std::string& location);

    // The error view "revevu_e.tpl" with the page's message, its button back to `backPage`
    // and, when not empty, `otherParams` for that button; with `throughHistory` the button
    // goes back in the browser's history, the link being its fallback. The message that
    // sends the person back through the option menu ("認証に失敗しました。オプションメニュー
    // 経由で再度遷移してください。") gets no button: every page would fail again.
    void assignErrorView(const std::shared_ptr<PageContents>& contents, const std::string& backPage,
                         const std::string& otherParams = "", bool throughHistory = false);
    // The error view with the page's message alone, without a button.
    void assignMessageView(const std::shared_ptr<PageContents>& contents);
    // The notice view "revevu_notice.tpl" with `notice` and the same button.
    void assignNoticeView(const std::shared_ptr<PageContents>& contents, const std::string& notice,
                          const std::string& backPage, const std::string& otherParams = "");
    void setBody(const std::string& body) { body_ = body; }
    // The users row of the groupware user number `hvUserId`; empty for a number of 0 or less
    // or one without a users row.
    static std::shared_ptr<DB::Users> findRegisteredUsers(int32_t hvUserId);

    bool adminPage_;
    CGI* cgi_;
    CgiRequest* request_;
    std::string header_;
    std::string body_;
    std::string message_;
};

}  // namespace Qmsy::CGI
