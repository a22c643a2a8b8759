// Registration of groupware users as users rows, and their enabling and disabling.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include <boost/ptr_container/ptr_vector.hpp>

#include "client/tamber/entity/HvTUser.h"
#include "console/model/User.h"
#include "store/Users.h"

namespace Qmsy::Service {
class UserService;
}

namespace Qmsy::CGI {

// Keeps the users rows registered through it, in the order of the groupware list. The
// console only ever writes status 0 (disabled) and 10 (enabled); enabling leaves a row of
// 10 or more as it is. Changes on the administrator's request hold the user's lock
// directory and never wait for it.
class UserStatusManager {
  public:
    // Owning list of users-row holders.
    using UserList = boost::ptr_vector<Model::User>;

    UserStatusManager() = default;

    // For each groupware user: a users row with status 0, its calendar and calendar_link
    // files, its calendar-account row and its halverns_user file when it has no row yet;
    // then a copy of its row, named after the user, is appended to getUsers(). A user whose
    // id is no decimal number is passed over with a warning line. The new users rows are
    // stored together in one transaction, then each new user's files are made. The data
    // layer's exceptions pass: when storing the rows fails, none is stored; when a user's
    // files fail, the rows and the files made before stay, and the files still missing are
    // made when first used (without a calendar-account row).
    void registerUsers(const std::vector<Entity::HvTUser>& users);
    std::vector<DB::Users>& getUsers() { return users_; }
    const std::vector<DB::Users>& getUsers() const { return users_; }
    // Requested 0 disables an enabled row, any other value enables a disabled one; the row
    // is stored only when its status changes. Takes no lock.
    void setEnabled(DB::Users& row, int32_t requested);
    // For each registered row whose groupware user number is a key: setEnabled with the
    // value on the row as read again under the user's lock (a row gone since is passed
    // over); the list takes the row as stored. A busy user is passed over and, after all others are
    // changed, reported by Qmsy::Exception with the busy message.
    void applyStatuses(const std::map<int32_t, int32_t>& requested);
    // Every users row (status 10 or more when `enabledOnly`), in the table's order.
    std::shared_ptr<UserList> listUsers(bool enabledOnly);

    Service::UserService& getUserService();

  private:
    // Every users row by groupware user number, the smallest id of a number kept.
    static std::unordered_map<int32_t, DB::Users> rowsByHvUserId(Service::UserService& service);

    std::vector<DB::Users> users_;
};

}  // namespace Qmsy::CGI
