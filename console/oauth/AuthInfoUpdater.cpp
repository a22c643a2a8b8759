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

void AuthInfoUpdater::updateAuthInfo(const OAuthToken& token) {
    Logger::trace("AuthInfoUpdater::updateAuthInfo()");
    CGI::changeUnderUserLock(user_->getUsersId(), [&] {
        Logger::trace("update authentication information.");
        saveAuth(token);
        updateAuthType();
    });
}

void AuthInfoUpdater::saveAuth(const OAuthToken& token) {
    Service::UserService& service = userService();
    const std::shared_ptr<DB::Auth> auth = service.findAuth(user_->getUsersId());
    auth->setAccessToken(token.getAccessToken());
    auth->setExpiresIn(token.getExpiresIn());
    auth->setRefreshToken(token.getRefreshToken());
    auth->setTokenType(token.getTokenType());
    service.saveAuth(*auth);
}

void AuthInfoUpdater::updateAuthType() {
    if (user_->getCalendarAuthType() == DB::User::AUTH_TYPE_GOOGLE_OAUTH) {
        return;
    }
    user_->setCalendarAuthType(DB::User::AUTH_TYPE_GOOGLE_OAUTH);
    userService().saveUser(*user_);
}

}  // namespace Qmsy::OAuth
