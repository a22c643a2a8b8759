#include "console/CGI.h"

#include <iostream>
#include <vector>

#include <boost/filesystem/path.hpp>

#include "console/Controller.h"
#include "console/FormToken.h"
#include "console/Messages.h"
#include "console/PageController.h"
#include "console/PageOutput.h"
#include "console/PageTable.h"
#include "console/RemoteModule.h"
#include "console/pages/Error.h"
#include "runtime/Exception.h"
#include "runtime/Logger.h"
#include "runtime/OwnPath.h"
#include "runtime/PercentEncoding.h"
#include "runtime/Termination.h"
#include "store/PathResolver.h"
#include "store/ServiceManager.h"

namespace Qmsy::CGI {

namespace {

constexpr char PAGE_PARAM[] = "page";

// The text as HTML character data or a quoted attribute value. MS932 passes unchanged: no
// byte of a two-byte character is one of the escaped ones.
std::string escapeHtml(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&#39;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

// The answer when even the error page cannot be rendered.
std::string builtInErrorPage(const std::string& message) {
    return "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"Shift_JIS\">\n<title>" +
           escapeHtml(Message::PAGE_TITLE) + "</title>\n</head>\n<body>\n<p>" +
           escapeHtml(message) + "</p>\n</body>\n</html>";
}

// The form fields that name what a page shows ("uid", "gid", "page_no"), as they follow its
// code in a link: "&name=value" each, the values percent-encoded.
std::string placeParams(const CgiRequest& request) {
    std::string params;
    for (const char* name : {"uid", "gid", "page_no"}) {
        const std::string value = request.getPostParam(name);
        if (!value.empty()) {
            params += std::string("&") + name + "=" + percentEncoded(value);
        }
    }
    return params;
}

// The refusals of a login that the page "lr" shows, by the key the refusal cookie carries.
struct LoginRefusal {
    const char* key;
    const std::string& text;
};

// The table of LoginRefusal; its last row is the general failure.
const std::vector<LoginRefusal>& loginRefusals() {
    static const std::vector<LoginRefusal> refusals = {
        {"login-fields-missing", Message::LOGIN_PARAMS_MISSING},
        {"login-id-missing", Message::LOGIN_ID_MISSING},
        {"authentication-failed", Message::AUTHENTICATION_FAILED},
        {"not-registered", Message::ADMINISTRATOR_NOT_AUTHENTICATED},
        {"system-error", Message::UNEXPECTED_ERROR},
    };
    return refusals;
}

using LogLine = void (*)(const std::string&, const std::string&, int32_t) noexcept;

// A non-empty login id and a password field (perhaps empty); `message` asks for the login id
// when that is missing.
bool checkLoginFields(const std::string& uid, bool hasPass, LogLine log, const char* noUid,
                      const char* noPass, std::string& message) {
    if (uid.empty()) {
        log(noUid, "", 0);
        message = Message::LOGIN_ID_MISSING;
        return false;
    }
    if (!hasPass) {
        log(noPass, "", 0);
        return false;
    }
    return true;
}

}  // namespace

CGI::CGI() = default;

CGI::~CGI() = default;

bool CGI::initialize(const std::string& programPath) {
    return initialize(programPath, std::cin);
}

bool CGI::initialize(const std::string& programPath, std::istream& body) {
    std::string path = programPath;
    std::string root = parentDirectory(path);
    if (root.empty()) {
        if (!readOwnPath(path)) {
            return false;
        }
        root = parentDirectory(path);
    }
    Service::ServiceManager::setBase(root, CGI_NAME);
    installLockFailureLog();
    const std::string iniPath = PathResolver::getPath(PathType::INI_FILE);
    settings_.reset();
    settings_ = std::make_unique<IniSnapshot>(iniPath);
    Logger::configure(iniPath, CGI_NAME);
    Logger::trace("CGI::initialize()");
    Logger::debug("cgiFilePath: " + path);
    Logger::debug("basePath: " + root);
    Logger::debug("iniPath: " + iniPath);
    request_.parse(body);
    return true;
}

void CGI::run() {
    run(std::cout);
}

void CGI::run(std::ostream& out) {
    answer(
        [this] {
            if (request_.isBodyTooLarge()) {
                throw Exception(Message::BODY_TOO_LARGE, 0);
            }
            std::string page = pickupPageParam();
            if (page == PageCode::LOGIN) {
                try {
                    login();
                } catch (...) {
                    refuseLogin();
                    return;
                }
                // The browser loads the start page with the new cookie: neither the address
                // with the option menu's password nor the login's POST stays in its history,
                // and a reload or a step back logs in no more.
                response_.addHeader(redirectHeader(getCgiName() + "?page=" + startPage()));
                return;
            }
            if (page == PageCode::LOGIN_REFUSED) {
                showLoginRefusal();
            }
            loginUser_.loadSession(request_);
            if (request_.isPost()) {
                FormToken::require(loginUser_, request_);
            }
            if (page.empty()) {
                page = startPage();
            }
            executePage(Controller::decideController(*this, page));
        },
        out);
}

void CGI::answer(const std::function<void()>& flow, std::ostream& out) {
    try {
        flow();
    } catch (...) {
        answerError(failureMessage());
    }
    printResponse(out);
    if (Termination::requested()) {
        Logger::warn("request ended early: the web server asked the program to end (SIGTERM).");
    }
}

std::string CGI::failureMessage() {
    try {
        throw;
    } catch (const Exception& e) {
        Logger::error("page error: " + e.message());
        return e.message();
    } catch (const std::exception& e) {
        Logger::error(std::string("unexpected error: ") + e.what());
    } catch (...) {
        Logger::error("unexpected error of an unknown kind.");
    }
    return Message::UNEXPECTED_ERROR;
}

void CGI::refuseLogin() {
    const std::string message = failureMessage();
    if (request_.hasCookie(LoginUser::SESSION_COOKIE)) {
        // The session stays stored, with its contents, for its user's next login.
        Logger::info("session cookie of the browser dropped by a refused login.");
        response_.addHeader(cookieHeader(LoginUser::SESSION_COOKIE, "", "; Max-Age=0"));
    }
    // A refusal of the option menu's link is answered on another address: the link's holds
    // the password.
    if (request_.isGet() && !request_.asksForJson()) {
        refuseLoginByLink(message);
    } else {
        answerError(message);
    }
}

void CGI::refuseLoginByLink(const std::string& message) {
    response_.addHeader(cookieHeader(LOGIN_REFUSAL_COOKIE, loginRefusalKey(message)));
    response_.addHeader(redirectHeader(getCgiName() + "?page=" + PageCode::LOGIN_REFUSED));
}

void CGI::showLoginRefusal() {
    const std::string key = request_.getCookie(LOGIN_REFUSAL_COOKIE);
    const std::string* refusal = loginRefusalText(key);
    if (refusal == nullptr) {
        if (!key.empty()) {
            Logger::warn("login refusal cookie names no refusal of the console: " +
                         Logger::shorten(key));
        }
        refusal = &Message::SESSION_INVALID;
    }
    throw Exception(*refusal, 0);
}

std::string CGI::loginRefusalKey(const std::string& message) {
    const std::vector<LoginRefusal>& refusals = loginRefusals();
    for (const LoginRefusal& refusal : refusals) {
        if (refusal.text == message) {
            return refusal.key;
        }
    }
    return refusals.back().key;
}

const std::string* CGI::loginRefusalText(const std::string& key) {
    for (const LoginRefusal& refusal : loginRefusals()) {
        if (key == refusal.key) {
            return &refusal.text;
        }
    }
    return nullptr;
}

std::string CGI::cookieHeader(const std::string& name, const std::string& value,
                              const std::string& attributes) const {
    std::string cookie =
        "Set-Cookie: " + name + "=" + value + attributes + "; HttpOnly; SameSite=Lax";
    if (request_.isHttps()) {
        cookie += "; Secure";
    }
    return cookie;
}

std::string CGI::startPage() const {
    return loginUser_.isAdmin() ? PageCode::ADMIN_MENU : PageCode::CALENDAR_SETTING;
}

std::string CGI::pickupPageParam() {
    Logger::trace("CGI::pickupPageParam()");
    std::string page;
    if (request_.isGet()) {
        page = request_.getGetParam(PAGE_PARAM);
    } else if (request_.isPost()) {
        page = request_.getPostParam(PAGE_PARAM);
    }
    Logger::debug("page: " + Logger::shorten(page));
    return page;
}

void CGI::executePage(const std::shared_ptr<PageController>& page) {
    page->setContext(this, &request_);
    page->execute();
    page->render();
    response_.addHeader(page->getHeader());
    response_.setBody(page->getBody());
}

std::string CGI::parentDirectory(const std::string& path) {
    return boost::filesystem::path(path).parent_path().string();
}

void CGI::printResponse(std::ostream& out) {
    response_.write(out);
}

void CGI::login() {
    Logger::trace("CGI::login()");
    std::string message;
    if (checkPostLoginParams(message)) {
        Logger::trace("CGI::login() - post login");
        loginUser_.login(request_.getPostParam("uid"), request_.getPostParam("pass"));
    } else if (checkGetLoginParams(message)) {
        Logger::trace("CGI::login() - option menu login");
        loginUser_.login(request_.getGetParam("uid"), request_.getGetParam("pass"));
    } else {
        Logger::error("Login params is invalid.");
        throw Exception(message.empty() ? Message::LOGIN_PARAMS_MISSING : message, 0);
    }
    loginUser_.saveSession();
    response_.addHeader(cookieHeader(LoginUser::SESSION_COOKIE, loginUser_.getSessionId()));
    if (request_.hasCookie(LOGIN_REFUSAL_COOKIE)) {
        response_.addHeader(cookieHeader(LOGIN_REFUSAL_COOKIE, "", "; Max-Age=0"));
    }
}

bool CGI::checkPostLoginParams(std::string& message) {
    return request_.isPost() &&
           checkLoginFields(request_.getPostParam("uid"), request_.hasPostParam("pass"),
                            &Logger::debug, "uid (POST) is not defined.",
                            "pass (POST) is not defined.", message);
}

bool CGI::checkGetLoginParams(std::string& message) {
    return request_.isGet() &&
           checkLoginFields(request_.getGetParam("uid"), request_.hasGetParam("pass"),
                            &Logger::error, "uid is not defined.", "pass is not defined.", message);
}

void CGI::loadSession() {
    loginUser_.loadSession(request_);
}

bool CGI::checkGroupwareCookies() {
    if (request_.getCookie("hvqSid").empty()) {
        Logger::error("hvqSid is not defined in cookie.");
        return false;
    }
    if (request_.getCookie("hvqToken").empty()) {
        Logger::error("hvqStoken is not defined in cookie.");
        return false;
    }
    return true;
}

void CGI::answerError(const std::string& message) noexcept {
    try {
        if (request_.asksForJson()) {
            response_.addHeader(jsonContentType());
            response_.setBody(jsonError(message));
            return;
        }
        Page::Error page;
        page.setMessage(message);
        if (loginUser_.isLoggedIn() && message == Message::REQUEST_REFUSED) {
            // A form of another session or account: its page is loaded afresh. A step back
            // in the history would refill that page, now the session's, with the typing meant
            // for the other account.
            const std::string posted = request_.getPostParam(PAGE_PARAM);
            const PageEntry* entry = findPage(posted);
            if (entry != nullptr && (!entry->forAdministrators || loginUser_.isAdmin())) {
                page.setWayBack(posted, false, placeParams(request_));
            } else {
                page.setWayBack(startPage(), false);
            }
        } else if (loginUser_.isLoggedIn()) {
            // Back to the start page; after a POST to the form as it was filled in.
            page.setWayBack(startPage(), request_.isPost());
        }
        page.render();
        if (!page.getBody().empty()) {
            response_.addHeader(page.getHeader());
            response_.setBody(page.getBody());
            return;
        }
        Logger::error("error page is empty; answering the built-in page.");
    } catch (const std::exception& e) {
        Logger::error(std::string("error page failed: ") + e.what());
    } catch (...) {
        Logger::error("error page failed.");
    }
    try {
        response_.addHeader(htmlContentType());
        response_.setBody(builtInErrorPage(message));
    } catch (...) {
        // Out of memory: what was written stays; nothing more can be done.
    }
}

}  // namespace Qmsy::CGI
