/*
 * Writes a calendar account's OAuth tokens and auth type while the user's lock is held, with an
 * optional claim that can refuse the write or be undone when it fails.
 */
#include "console/oauth/AuthInfoUpdater.h"

#include <utility>

#include "console/Messages.h"
#include "console/UserLockChange.h"
#include "runtime/Exception.h"
#include "runtime/Logger.h"
#include "store/Auth.h"
#include "store/ServiceManager.h"
#include "store/User.h"
#include "store/UserService.h"

namespace Qmsy::OAuth {

namespace {

Service::UserService& userService() {
    return Service::ServiceManager::getInstance().getUserService();
}

}  // namespace

AuthInfoUpdater::AuthInfoUpdater(std::shared_ptr<DB::User> user) : user_(std::move(user)) {}

bool AuthInfoUpdater::updateAuthInfo(const OAuthToken& token, const Claim& claim) {
    Logger::trace("AuthInfoUpdater::updateAuthInfo()");
    bool stored = false;
    // stored is set only at the end of the lambda, so a refused claim returns false.
    CGI::changeUnderUserLock(user_->getUsersId(), [&] {
        if (claim.take && !claim.take()) {
            return;
        }
        Logger::trace("update authentication information.");
        // giveBack runs only for failures after take succeeded; the exception is then rethrown
        // unchanged.
        try {
            saveAuth(token);
            updateAuthType();
        } catch (...) {
            if (claim.giveBack) {
                claim.giveBack();
            }
            throw;
        }
        stored = true;
    });
    return stored;
}

void AuthInfoUpdater::saveAuth(const OAuthToken& token) {
    Service::UserService& service = userService();
    // The row is read first and only these four fields are set on it before it is saved.
    const std::shared_ptr<DB::Auth> auth = service.findAuth(user_->getUsersId());
    auth->setAccessToken(token.getAccessToken());
    auth->setExpiresIn(token.getExpiresIn());
    auth->setRefreshToken(token.getRefreshToken());
    auth->setTokenType(token.getTokenType());
    service.saveAuth(*auth);
}

void AuthInfoUpdater::updateAuthType() {
    // An account that already has the OAuth type skips this write, so repeated updates store only
    // the auth row.
    if (user_->getCalendarAuthType() == DB::User::AUTH_TYPE_GOOGLE_OAUTH) {
        return;
    }
    user_->setCalendarAuthType(DB::User::AUTH_TYPE_GOOGLE_OAUTH);
    userService().saveUser(*user_);
}

}  // namespace Qmsy::OAuth
