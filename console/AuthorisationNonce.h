// The nonce that binds the return of a Google authorisation to the session that started it.
#pragma once

#include <string>

namespace Qmsy::CGI {

class LoginUser;

// A page that shows the authorisation link asks for its callback query here: the page's own
// query (its scope: "page=cs", "page=acs&uid=12") followed by "&n=" and the nonce of the
// scope. When the relay brings the browser back with a token, the page processes the token
// only when the request's "n" is the nonce of the same scope for the same session, so a
// token can neither be planted through another person's browser nor moved to another page
// or user. The nonce of a scope is the HMAC-SHA-256 of the scope under a random secret of the
// session (the session contents' "oauthNonceKey"), so one secret serves every scope; the
// secret is made at the login and, for sessions that lack it, at its first use.
//
// What the session keeps of the returns to the page of a scope (their outcome, told by the
// page) is kept under outcomeKey of the scope; it belongs to one login.
class AuthorisationNonce {
  public:
    // The callback query's parameter of the nonce, and the session contents' key of the secret.
    static constexpr char PARAM[] = "n";
    static constexpr char SESSION_KEY[] = "oauthNonceKey";
    // The session contents' key of the returns to the page of a scope is this, ":" and the
    // scope ("oauthOutcome:page=cs").
    static constexpr char OUTCOME_KEY[] = "oauthOutcome";

    // The session contents' key of the returns to the page of `scope`.
    static std::string outcomeKey(const std::string& scope);
    // A new secret into the session contents, and the returns kept for every scope dropped:
    // a login starts the session's authorisations afresh. Kept in memory until the session is
    // saved.
    static void renew(LoginUser& user);
    // `scope`, "&n=" and the scope's nonce; makes and saves the secret when the session has
    // none. Throws what saving the session throws. REQUIRES: a session is loaded.
    static std::string callbackQuery(LoginUser& user, const std::string& scope);
    // Whether `presented` is the nonce of `scope` for the session (compared in constant time);
    // false when the session has no secret. REQUIRES: a session is loaded.
    static bool matches(const LoginUser& user, const std::string& scope,
                        const std::string& presented);
    // Spends the nonce: true when `presented` matches and this request renewed the session's
    // secret in the stored session while it was still the one the request read, so that of
    // the returns of one link that come at once, one is taken and no link shown so far brings
    // a token again; `spent` then receives the secret it replaced. Throws what the store
    // throws. REQUIRES: a session is loaded.
    static bool take(LoginUser& user, const std::string& scope, const std::string& presented,
                     std::string& spent);
    // Undoes a take whose token could not be stored: puts `spent` back in the stored session
    // while it still holds the secret that take stored, so the links shown before it (that
    // return among them) are usable again. True when it did. Throws what the store throws.
    static bool giveBack(LoginUser& user, const std::string& spent);
};

}  // namespace Qmsy::CGI
