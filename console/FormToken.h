// The per-session token that every form of the console carries, against cross-site requests.
#pragma once

#include <string>

namespace Qmsy::CGI {

class CgiRequest;
class LoginUser;

// A random token kept in the session contents ("formToken"), made at the login and, for
// sessions that lack it, at its first use. Every page template gets it as FORM_TOKEN and
// every form posts it back in the hidden field "ftoken"; the request flow refuses every POST
// but the login's whose field does not match (require), before the page is built, so a page
// written later is covered without doing anything.
//
// Every form also carries the account it was rendered for (FORM_ACCOUNT, the field "account",
// a text field kept out of sight, as the browser restores no hidden or read-only field), which
// the frame's script keeps with the typing the browser restores into a page reloaded from its
// history: a form typed for one account is refused in the session of another, also once the
// browser has refilled that account's page with it.
class FormToken {
  public:
    static constexpr char FIELD[] = "ftoken";
    static constexpr char ACCOUNT_FIELD[] = "account";
    static constexpr char SESSION_KEY[] = "formToken";

    // A new token into the session contents, kept in memory until the session is saved.
    static void renew(LoginUser& user);
    // The session's token; made and saved when the session has none. Throws what saving the
    // session throws. REQUIRES: a session is loaded.
    static std::string of(LoginUser& user);
    // The account a form is rendered for: the logged-in user's groupware user number, in
    // decimal. REQUIRES: a session and its stored account are loaded.
    static std::string accountOf(const LoginUser& user);
    // Throws Qmsy::Exception "不正なリクエストです。ページを開き直してください。" (MS932), after
    // an error line, unless the POST gives "ftoken" and "account" once each, its "ftoken" is
    // the session's token (compared in constant time) and its "account" the session's
    // account. REQUIRES: a session and its stored account are loaded.
    static void require(const LoginUser& user, const CgiRequest& request);
};

}  // namespace Qmsy::CGI
