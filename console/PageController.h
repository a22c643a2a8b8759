// Base of every page: context, calling order, HTML rendering and the views of form pages.
#pragma once

#include <memory>
#include <string>

#include "console/PageContents.h"

namespace Qmsy::CGI {

class CGI;
class CgiRequest;

// A page lives for one request: built by the page table, given its context, executed,
// rendered, asked for header and body, destroyed. execute reads the parameters and does
// the page's work; render sets header and body (by default the HTML page that assign
// fills). A Qmsy::Exception that escapes execute, render or assign answers the error page.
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
    // The base sets the body to buildHTML().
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
    bool isAdminPage() const { return adminPage_; }

  protected:
    // The error view "revevu_e.tpl" with the page's message, its button back to `backPage`
    // and, when not empty, `otherParams` for that button.
    void assignErrorView(const std::shared_ptr<PageContents>& contents, const std::string& backPage,
                         const std::string& otherParams = "");
    // The notice view "revevu_notice.tpl" with `notice` and the same button.
    void assignNoticeView(const std::shared_ptr<PageContents>& contents, const std::string& notice,
                          const std::string& backPage, const std::string& otherParams = "");
    void setBody(const std::string& body) { body_ = body; }

    bool adminPage_;
    CGI* cgi_;
    CgiRequest* request_;
    std::string header_;
    std::string body_;
    std::string message_;
};

}  // namespace Qmsy::CGI
