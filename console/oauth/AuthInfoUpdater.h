// Storing the OAuth tokens of one calendar account.
#pragma once

#include <memory>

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

    // Under the user's lock directory (kind 10, never waited for): the tokens into the auth
    // row (saveAuth) and the authentication type 5 into the account row, which is written
    // only when it held another type. Throws Qmsy::Exception
    // "ユーザがロックされているため更新できません。" (MS932, code 0), writing nothing, when the
    // directory exists; the data layer's exceptions pass, the lock released.
    void updateAuthInfo(const OAuthToken& token);
    // The four texts of `token` into the user's auth row, made when the user has none, in
    // its own transaction. Takes no lock.
    void saveAuth(const OAuthToken& token);
    // The authentication type 5 into the account row when it holds another, without the lock.
    void updateAuthType();

  private:
    std::shared_ptr<DB::User> user_;
};

}  // namespace Qmsy::OAuth
