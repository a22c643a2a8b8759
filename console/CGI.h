// The request controller: start-up, the request flow and the answer of one CGI request.
#pragma once

#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <string>

#include "console/CgiRequest.h"
#include "console/CgiResponse.h"
#include "console/LoginUser.h"
#include "runtime/IniReader.h"

namespace Qmsy::CGI {

class PageController;

// One per process, built by main. initialize finds the install tree, registers the report of
// lock directories that cannot be removed (installLockFailureLog), configures the logger and
// parses the request; run logs the user in or loads the session, runs the page and writes the
// answer. The login user comes first: the pages reach it through this object. From
// initialize on, the settings file is read once: every setting of the request comes from the
// object's snapshot of it.
class CGI {
  public:
    CGI();
    ~CGI();
    CGI(const CGI&) = delete;
    CGI& operator=(const CGI&) = delete;

    // Start-up with argv[0]: the install root is the program's directory (the real path of
    // the running program when argv[0] names none), the process name and log tag
    // "zezoda.did", then the request from the environment and `body`. Returns false when the
    // program's own path cannot be read whole; the process must then end with status 1 and
    // write nothing.
    bool initialize(const std::string& programPath, std::istream& body);
    bool initialize(const std::string& programPath);
    // The request flow; a login answers "303 See Other" to the start page, a failure the
    // error page. Writes the answer to `out`.
    void run(std::ostream& out);
    void run();
    // Runs `flow`, which fills the response, inside the request's handlers: a Qmsy::Exception
    // answers the error page with its message, any other failure the error page with the
    // general message. Then writes the answer to `out` (when the web server has asked the
    // process to end, it may no longer read it) and logs an early end.
    void answer(const std::function<void()>& flow, std::ostream& out);

    // The "page" parameter of a GET or a POST; the empty text for any other method.
    std::string pickupPageParam();
    // setContext, execute, render, then the page's header and body into the response.
    void executePage(const std::shared_ptr<PageController>& page);
    // Everything before the last "/": the empty text for a bare name, "/" directly under
    // the root.
    static std::string parentDirectory(const std::string& path);
    void printResponse(std::ostream& out);

    // The cookie that carries the refusal of a login by link to the page that shows it: the
    // key of one of the console's refusal texts (loginRefusalKey), never a text itself.
    static constexpr char LOGIN_REFUSAL_COOKIE[] = "sync_login_refusal";

    // The login of the request's "uid" and "pass" (form or query), then the cookie line (and
    // one that ends the refusal cookie the browser still holds). Throws Qmsy::Exception.
    void login();
    // The answer to the login that failed with the exception being handled: the session
    // cookie the request presented dropped, as the person at the browser may have changed (the
    // session row stays, with its contents, until its user logs in again); then
    // refuseLoginByLink for the option menu's link (a GET not asking for JSON), else the error
    // answer with the refusal's message.
    // REQUIRES: called in a handler.
    void refuseLogin();
    // The answer to a refused login by the option menu's link: "303 See Other" to the page
    // "lr", whose address holds neither login id nor password, with the key of `message`
    // (MS932) in the refusal cookie. No session cookie is set.
    void refuseLoginByLink(const std::string& message);
    // The page "lr": throws Qmsy::Exception with the refusal text whose key the cookie
    // carries, or, for any other cookie or none, the text that sends the person back through
    // the option menu.
    [[noreturn]] void showLoginRefusal();
    // The key of the refusal cookie for the refusal `message` (MS932): the key of that text
    // in the table of the console's refusals of a login, the key of the general failure text
    // ("システムエラーが発生しました。…") for a text outside it (a failure of the groupware).
    static std::string loginRefusalKey(const std::string& message);
    // The refusal text (MS932) of the cookie's `key`; nullptr for a key outside the table.
    static const std::string* loginRefusalText(const std::string& key);
    // The message for the person of the exception being handled, after its error line: a
    // Qmsy::Exception's own, the general text for any other. REQUIRES: called in a handler.
    static std::string failureMessage();
    // True for a POST (GET) with a non-empty "uid" and a "pass"; a missing or empty "uid"
    // sets `message` to the text asking for the login id.
    bool checkPostLoginParams(std::string& message);
    bool checkGetLoginParams(std::string& message);
    void loadSession();
    // True when both groupware cookies "hvqSid" and "hvqToken" are set and not empty.
    bool checkGroupwareCookies();

    LoginUser& getLoginUser() { return loginUser_; }
    // For tests, benchmarks and fuzz targets only.
    CgiRequest& getRequest() { return request_; }
    CgiResponse& getResponse() { return response_; }

    // Adds the error answer with `message` (MS932) to the response; never throws. A request
    // that asked for JSON gets the JSON error object, any other the error page, with a button
    // back for a logged-in user: after a refused form ("不正なリクエストです。ページを開き直して
    // ください。") a link that loads the posted page afresh (the start page when the user may
    // not open it), else to the start page (after a POST, back in the browser's history to
    // the form); none for the text that sends the person back through the option menu. When
    // that page cannot be rendered or comes out empty, a built-in page carries the message.
    void answerError(const std::string& message) noexcept;
    // The page code of the logged-in user's start page: the menu for an administrator, the
    // calendar settings for any other user.
    std::string startPage() const;

  private:
    // The header line that sets the cookie `name`: HttpOnly, SameSite=Lax, and Secure for a
    // request over TLS, after `attributes`.
    std::string cookieHeader(const std::string& name, const std::string& value,
                             const std::string& attributes = "") const;

    LoginUser loginUser_;
    CgiRequest request_;
    CgiResponse response_;
    // qmsy/bin/qmsy.ini as the request first read it; made by initialize.
    std::unique_ptr<IniSnapshot> settings_;
};

}  // namespace Qmsy::CGI
