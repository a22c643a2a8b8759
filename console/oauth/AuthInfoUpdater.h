// Storing the OAuth tokens of one calendar account.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "console/oauth/OAuthToken.h"

namespace Qmsy::DB {
class User;
}

namespace Qmsy::OAuth {

// Works for one calendar-account row, shared with its caller: the change of its
// authentication type is made on the shared row, so the caller sees it.
class AuthInfoUpdater {
  public:
    explicit AuthInfoUpdater(std::shared_ptr<DB::User> user);

    // What the tokens' write is allowed by: `take`, run under the user's lock before the
    // write (false refuses the tokens), and `giveBack`, run under the lock when the write
    // then fails, which undoes what `take` did and throws nothing. Either may be empty.
    struct Claim {
        std::function<bool()> take;
        std::function<void()> giveBack;
    };

    // Under the user's lock directory (kind 10, never waited for): `claim.take`, when given,
    // then the tokens into the auth row (saveAuth) and the authentication type 5 into the
    // account row, which is written only when it held another type. False, writing nothing,
    // when the claim was refused; true when the tokens were stored. Throws Qmsy::Exception
    // "ユーザがロックされているため更新できません。" (MS932, code 0), running and writing nothing,
    // when the directory exists; what `claim.take` and the data layer throw passes, the lock
    // released, `claim.giveBack` run first when the write failed.
    bool updateAuthInfo(const OAuthToken& token, const Claim& claim = Claim());
    // The four texts of `token` into the user's auth row, made when the user has none, in
    // its own transaction. Takes no lock.
    void saveAuth(const OAuthToken& token);
    // The authentication type 5 into the account row when it holds another, without the lock.
    void updateAuthType();
    // Exchanges the authorization code `code` at Google's token endpoint (OAuthCodeExchanger,
    // app type 4) and stores the tokens with updateAuthInfo. Throws Qmsy::Exception
    // "認可コードが必要です。" (MS932, code 0) for an empty code, before any connection; what
    // OAuthCodeExchanger::exchangeCode and updateAuthInfo throw passes.
    void exchangeAuthorizationCode(const std::string& code);

  private:
    std::shared_ptr<DB::User> user_;
};

}  // namespace Qmsy::OAuth
