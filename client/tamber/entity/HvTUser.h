// A groupware user together with the account the client acts through.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

namespace Qmsy::DB {
class Users;
}  // namespace Qmsy::DB

namespace Qmsy::Entity {

// The groupware's user id, name and level, the login account (login id, password, session
// id and token) and the schedule settings the client keeps for the user, with the link to
// the user's row in table users (syncUsersId, -1 for none). A plain value. Strings are UTF-8
// as the groupware sends them; the password, session id and token are secrets that the text
// form never shows.
class HvTUser {
  public:
    HvTUser();
    HvTUser(const HvTUser&) = default;
    HvTUser& operator=(const HvTUser&) = default;
    HvTUser(HvTUser&&) = default;
    HvTUser& operator=(HvTUser&&) = default;
    virtual ~HvTUser();

    const std::string& getId() const { return id_; }
    void setId(const std::string& value) { id_ = value; }
    int32_t getSyncUsersId() const { return syncUsersId_; }
    void setSyncUsersId(int32_t value) { syncUsersId_ = value; }
    const std::string& getPassword() const { return password_; }
    void setPassword(const std::string& value) { password_ = value; }
    const std::string& getLoginId() const { return loginId_; }
    void setLoginId(const std::string& value) { loginId_ = value; }
    const std::string& getRssId() const { return rssId_; }
    void setRssId(const std::string& value) { rssId_ = value; }
    const std::string& getSToken() const { return sToken_; }
    void setSToken(const std::string& value) { sToken_ = value; }
    const std::string& getName() const { return name_; }
    void setName(const std::string& value) { name_ = value; }
    const std::string& getAccessAdd() const { return accessAdd_; }
    void setAccessAdd(const std::string& value) { accessAdd_ = value; }
    const std::string& getUnit() const { return unit_; }
    void setUnit(const std::string& value) { unit_ = value; }
    const std::string& getOpenPerm() const { return openPerm_; }
    void setOpenPerm(const std::string& value) { openPerm_ = value; }
    // "1" for a groupware administrator.
    const std::string& getLevel() const { return level_; }
    void setLevel(const std::string& value) { level_ = value; }
    const bool& hasOrganization() const { return hasOrganization_; }
    void setHasOrganization(bool value) { hasOrganization_ = value; }

    // True when syncUsersId is above 0.
    bool hasUsersRow() const;

    // Operations on the user's users row and stored groupware account through the user
    // service. For a user without a users row each gives false at once and touches, reads
    // and logs nothing. The data store's exceptions pass to the caller.
    //
    // True when the users row exists and has `status`; a missing row is logged.
    bool isUsersStatus(int32_t status) const;
    // True when the users row exists and its synchronisation is on (status 20 and above); a
    // missing row is logged.
    bool isUsersSyncOn() const;
    // Sets the users row's status, whatever it was, and saves the row; false (logged) when
    // the row is missing.
    bool updateUsersStatus(int32_t status) const;
    // updateUsersStatus with 21: the groupware refused the stored login.
    bool setAuthErrorStatus() const;
    // After a refused stored login: a users row whose synchronisation is on and not yet
    // marked becomes 21, so that the user hears of it once and a disabled or stopped user
    // stays so. True when the row was marked now; false otherwise, with the error line
    // "USERSID[<id>] ユーザのステータスの更新処理が失敗しました" when it could not be written.
    bool markAuthError() const;
    // updateUsersStatus with 20: synchronisation on.
    bool setSyncEnabledStatus() const;
    // After a login: a users row marked 21 (login refused) goes back to 20, any other status
    // stays; the session id and token go into the stored groupware account, no other column
    // changed. False (logged) when there is no account row.
    bool storeAuthInfo() const;

  private:
    // The users row; empty, after logging it, when the row is missing.
    std::shared_ptr<Qmsy::DB::Users> findUsersRow() const;

    std::string id_;
    int32_t syncUsersId_ = -1;
    std::string password_;
    std::string loginId_;
    std::string rssId_;
    std::string sToken_;
    std::string name_;
    std::string accessAdd_;
    std::string unit_;
    std::string openPerm_;
    std::string level_;
    bool hasOrganization_ = false;
};

// "{id=.., syncUsersId=.., loginId=.., name=.., accessAdd=.., unit=.., openPerm=..,
// level=..}" with the name in MS932.
std::ostream& operator<<(std::ostream& os, const HvTUser& user);

}  // namespace Qmsy::Entity
