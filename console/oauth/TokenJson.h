// Reading the token JSON of an OAuth peer: the relay's deciphered token, the token
// endpoint's reply.
#pragma once

#include <memory>
#include <string>

#include "console/oauth/OAuthToken.h"

namespace picojson {
class value;
}

namespace Qmsy::OAuth {

// One token JSON text, read in steps so that each reader logs and answers its own way:
// parse, isObject, throwIfRefused, then read. Nothing here logs the text or a token.
class TokenJson {
  public:
    // The longest lifetime of an access token taken, in seconds: one year (Google's are an
    // hour). A peer's larger or negative number is refused, not stored.
    static constexpr double MAX_EXPIRES_IN_SECONDS = 31536000;

    TokenJson();
    ~TokenJson();
    TokenJson(const TokenJson&) = delete;
    TokenJson& operator=(const TokenJson&) = delete;

    // False when `text` is no JSON (or holds a number the reader refuses, or goes on after
    // the value with more than blanks); syntaxError() then holds the reader's message up to
    // "near: ", without the text it quotes there.
    bool parse(const std::string& text);
    const std::string& syntaxError() const { return syntaxError_; }
    // REQUIRES: parse returned true.
    bool isObject() const;
    // Throws Qmsy::OAuthException, code 0, whose message is the value of the member "error"
    // when the object has one: the peer refused. REQUIRES: isObject.
    void throwIfRefused() const;
    // Reads "access_token", "expires_in", "token_type" and, when `withRefreshToken`,
    // "refresh_token" into `token`, in this order; the lifetime in decimal digits ("3600").
    // Then logs "expires in : " and "token type : " with their texts at debug level. False
    // when a member is missing or not of its type (a string of visible ASCII, no blank, not
    // empty; for "expires_in" a whole number of seconds from 1 to MAX_EXPIRES_IN_SECONDS
    // without sign or fraction), with its name in `problem`; `token` is then partly filled.
    // REQUIRES: isObject.
    bool read(OAuthToken& token, bool withRefreshToken, std::string& problem) const;

  private:
    std::unique_ptr<picojson::value> root_;
    std::string syntaxError_;
};

}  // namespace Qmsy::OAuth
