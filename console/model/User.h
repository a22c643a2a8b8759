// A users row as the console's user-status changes hold it.
#pragma once

#include <cstdint>
#include <memory>

namespace Qmsy::DB {
class Users;
}

namespace Qmsy::CGI::Model {

// Holds one users row, read at construction.
class User {
  public:
    // Reads the row with that id; a missing row is held as a row with id 0. Throws
    // Qmsy::DB::SelectException for an id of 0 or less.
    explicit User(int32_t usersId);

    int32_t getHvUserId() const;
    // Status above 9.
    bool isEnabled() const;
    // In memory only.
    void setStatus(int32_t status);
    // Stores status and trigger of the row; takes no user lock.
    void save();

  private:
    std::shared_ptr<DB::Users> users_;
};

}  // namespace Qmsy::CGI::Model
