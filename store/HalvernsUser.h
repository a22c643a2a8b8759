// One row of table halverns_user: the groupware account of a user's last console login.
#pragma once

#include <cstdint>
#include <string>

#include "store/AbstractBaseEntity.h"

namespace Qmsy::DB {

// The stored groupware account: login id, password (plain in memory, enciphered in the
// table), name (UTF-8), the groupware session id and token, and the authority. A row read
// from the table keeps the password's stored form and deciphers it only when the password is
// asked for, so that a request that does not use the password never deciphers it.
class HalvernsUser : public AbstractBaseEntity {
  public:
    static constexpr char TABLE_NAME[] = "halverns_user";

    static constexpr int32_t AUTHORITY_USER = 1;
    static constexpr int32_t AUTHORITY_ADMINISTRATOR = 2;

    HalvernsUser() = default;

    int32_t getId() const { return id_; }
    void setId(int32_t id) { id_ = id; }
    int32_t getUsersId() const { return usersId_; }
    void setUsersId(int32_t usersId) { usersId_ = usersId; }
    int32_t getHvUserId() const { return hvUserId_; }
    void setHvUserId(int32_t hvUserId) { hvUserId_ = hvUserId; }
    const std::string& getLoginId() const { return loginId_; }
    void setLoginId(const std::string& loginId) { loginId_ = loginId; }
    // The plain password; for a row read from the table, deciphered from the stored form on
    // the first call (HalvernsUserDAO::decryptPassword). Throws as decryptPassword.
    const std::string& getPassword() const;
    void setPassword(const std::string& password);
    // The password as the table stores it (the escaped cipher), kept as read until
    // setPassword replaces it; saved unchanged while it is kept.
    void setStoredPassword(const std::string& stored);
    // True while the row holds the stored form of its password, not a plain one.
    bool hasStoredPassword() const { return holdsStored_; }
    const std::string& getStoredPassword() const { return storedPassword_; }
    // UTF-8.
    const std::string& getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getMailAddress() const { return mailAddress_; }
    void setMailAddress(const std::string& mailAddress) { mailAddress_ = mailAddress; }
    // The groupware session id.
    const std::string& getRssId() const { return rssId_; }
    void setRssId(const std::string& rssId) { rssId_ = rssId; }
    // The groupware session token.
    const std::string& getStoken() const { return stoken_; }
    void setStoken(const std::string& stoken) { stoken_ = stoken; }
    // 2 for a groupware administrator, 1 for another user, 0 while unset.
    int32_t getAuthority() const { return authority_; }
    void setAuthority(int32_t authority) { authority_ = authority; }

    // authority == 2.
    bool isAdministrator() const { return authority_ == AUTHORITY_ADMINISTRATOR; }

  private:
    int32_t id_ = 0;
    int32_t usersId_ = 0;
    int32_t hvUserId_ = 0;
    std::string loginId_;
    // The plain password; for a row read from the table, empty until deciphered.
    mutable std::string password_;
    mutable bool deciphered_ = true;
    std::string storedPassword_;
    bool holdsStored_ = false;
    std::string name_;
    std::string mailAddress_;
    std::string rssId_;
    std::string stoken_;
    int32_t authority_ = 0;
};

}  // namespace Qmsy::DB
