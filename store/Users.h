// One row of table users: a groupware user known to the synchronisation service.
#pragma once

#include <cstdint>
#include <string>

#include "store/AbstractBaseEntity.h"

namespace Qmsy::DB {

// The users row. Its id names every per-user file and lock directory. Status 0 to 9 is
// disabled, 10 to 19 enabled with synchronisation stopped, 20 and above synchronisation on.
class Users : public AbstractBaseEntity {
  public:
    static constexpr char TABLE_NAME[] = "users";

    static constexpr int32_t STATUS_DISABLED = 0;
    static constexpr int32_t STATUS_ENABLED = 10;
    static constexpr int32_t STATUS_STOPPED = 10;
    // Stopped by the synchronisation program; never stored by the console.
    static constexpr int32_t STATUS_STOPPED_EXTERNAL = 11;
    static constexpr int32_t STATUS_SYNC_ON = 20;
    // Synchronisation on, but the groupware refused the stored password.
    static constexpr int32_t STATUS_AUTH_ERROR = 21;

    static constexpr int32_t TRIGGER_NONE = 0;
    // Asks the synchronisation program for an immediate run.
    static constexpr int32_t TRIGGER_SYNC_NOW = 10;

    Users();

    int32_t getId() const { return id_; }
    void setId(int32_t id) { id_ = id; }
    int32_t getStatus() const { return status_; }
    void setStatus(int32_t status) { status_ = status; }
    int32_t getTrigger() const { return trigger_; }
    void setTrigger(int32_t trigger) { trigger_ = trigger; }
    int32_t getHvUserId() const { return hvUserId_; }
    void setHvUserId(int32_t hvUserId) { hvUserId_ = hvUserId; }
    // Not stored in the table.
    std::string getUserId() const { return userId_; }
    void setUserId(const std::string& userId) { userId_ = userId; }
    // The display name set by the pages (MS932); not stored in the table.
    std::string getUserName() const { return userName_; }
    void setUserName(const std::string& userName) { userName_ = userName; }
    // Database local time, "YYYY-MM-DD HH:MM:SS".
    std::string getRegisterDatetime() const { return registerDatetime_; }
    void setRegisterDatetime(const std::string& value) { registerDatetime_ = value; }
    std::string getUpdateDatetime() const { return updateDatetime_; }
    void setUpdateDatetime(const std::string& value) { updateDatetime_ = value; }
    int32_t getVersionNo() const { return versionNo_; }
    void setVersionNo(int32_t versionNo) { versionNo_ = versionNo; }

    // status > 9.
    bool isEnabled() const;
    // 10 <= status <= 19.
    bool isStopped() const;
    // status >= 20.
    bool isSyncOn() const;
    // status == 21.
    bool isPasswordReflected() const;
    // status == 11.
    bool isStoppedExternally() const;

    // Puts the column values back to a new row's (numbers 0, date-times empty); the user id
    // and name are kept.
    void clear();

  private:
    int32_t id_;
    int32_t status_;
    int32_t trigger_;
    int32_t hvUserId_;
    std::string userId_;
    std::string userName_;
    std::string registerDatetime_;
    std::string updateDatetime_;
    int32_t versionNo_;
};

}  // namespace Qmsy::DB
