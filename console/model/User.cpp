/*
 * Wraps one users row read by id; each accessor forwards to that row, and save writes the held
 * copy back through the same user service.
 */
#include "console/model/User.h"

#include "store/ServiceManager.h"
#include "store/UserService.h"
#include "store/Users.h"

namespace Qmsy::CGI::Model {

User::User(int32_t usersId)
    : users_(Service::ServiceManager::getInstance().getUserService().findUsersById(usersId)) {}

int32_t User::getHvUserId() const {
    return users_->getHvUserId();
}

bool User::isEnabled() const {
    return users_->isEnabled();
}

void User::setStatus(int32_t status) {
    users_->setStatus(status);
}

void User::save() {
    Service::ServiceManager::getInstance().getUserService().saveUsers(*users_);
}

}  // namespace Qmsy::CGI::Model
