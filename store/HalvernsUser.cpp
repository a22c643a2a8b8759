/*
 * Caches the deciphered password in mutable fields on first read; setting either form of the
 * password discards the other.
 */
#include "store/HalvernsUser.h"

#include "store/jrv/src/HalvernsUserDAO.h"

namespace Qmsy::DB {

const std::string& HalvernsUser::getPassword() const {
    if (!deciphered_) {
        // When decryptPassword throws, deciphered_ stays false, so the next call tries again.
        password_ = HalvernsUserDAO::decryptPassword(storedPassword_);
        deciphered_ = true;
    }
    return password_;
}

void HalvernsUser::setPassword(const std::string& password) {
    password_ = password;
    deciphered_ = true;
    storedPassword_.clear();
    holdsStored_ = false;
}

void HalvernsUser::setStoredPassword(const std::string& stored) {
    storedPassword_ = stored;
    holdsStored_ = true;
    password_.clear();
    deciphered_ = false;
}

}  // namespace Qmsy::DB
