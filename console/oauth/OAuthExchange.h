// The console's side of the Google authorisation through the OAuth relay: the link out and
// the token back.
#pragma once

#include <memory>
#include <string>

#include "console/oauth/AuthInfoUpdater.h"
#include "console/oauth/OAuthToken.h"

namespace Qmsy::DB {
class User;
}

namespace Qmsy::OAuth {

// Works for one calendar-account row, shared with the page that built it. The link carries
// the console's callback URL (CallbackAddress) in "state", enciphered with the relay key
// (AES-128-CTR, key = counter block = the 16-byte key), in Base64 on one line and
// percent-encoded; the relay sends the browser back to that URL with "token": the token JSON
// enciphered the same way, in Base64. The relay's address and key are RelaySettings.
//
// Nothing here logs the token as received, the deciphered text, a token or the key.
class OAuthExchange {
  public:
    static constexpr char RELAY_PATH[] = "/oauth/onpre";
    // The SETTINGS key of the callback's scheme, "https" when missing or empty.
    static constexpr char SCHEME_KEY[] = "CALLBACK_SCHEME";

    explicit OAuthExchange(std::shared_ptr<DB::User> user);

    // The relay URL for the callback query `query` ("page=cs&n=..."): the relay's base URL,
    // "/oauth/onpre?state=" and the state. The empty text, after one error line, when the
    // relay settings or the callback address cannot be used. Throws nothing of its own.
    std::string createOAuthUrl(const std::string& query);
    // CALLBACK_SCHEME of the program's INI file, unchanged, or "https" when it is empty.
    static std::string getCallbackScheme();
    // Every byte but the letters, the digits and ".", "_", "-", "~" as "%" and two upper-case
    // hexadecimal digits; the text ends at its end or at a NUL byte.
    static std::string percentEncode(const std::string& text);

    // Deciphers `token` (Base64: characters outside the alphabet are skipped) and reads its
    // JSON into `out`. False, with an error line, when the relay is not configured, the text
    // is no JSON, its root no object or a member is missing or not of its type. Throws
    // Qmsy::OAuthException with the peer's "error" value when the JSON is a refusal.
    bool decryptToken(const std::string& token, OAuthToken& out);
    // decryptToken, then the tokens stored (AuthInfoUpdater::updateAuthInfo with `claim`).
    // False, with nothing stored, when the token cannot be deciphered or read or is a
    // refusal, or the claim refused it. What the storing throws passes: Qmsy::Exception
    // "ユーザがロックされているため更新できません。" (MS932) for a busy user, the data layer's
    // exceptions.
    bool updateOAuthToken(const std::string& token,
                          const AuthInfoUpdater::Claim& claim = AuthInfoUpdater::Claim());

  private:
    std::shared_ptr<DB::User> user_;
};

}  // namespace Qmsy::OAuth
