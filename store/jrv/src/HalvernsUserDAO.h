// Data access to table halverns_user (file data/users/<usersId>/halverns_user).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "store/HalvernsUser.h"
#include "store/jrv/src/AbstractBaseDAO.h"

namespace Qmsy::DB {

// Reads and writes the stored groupware accounts of the file the object was opened on. The
// password column holds the escaped AES-128-CTR cipher of the password under the password
// key, a setting of the INI file. Finders return a new row, id 0 when nothing matched; with
// several matching rows the lowest id wins. A row found holds its password's stored form,
// deciphered only when the password is asked for (HalvernsUser::getPassword), and is saved
// with that form unchanged until a password is set.
class HalvernsUserDAO : public AbstractBaseDAO {
  public:
    // The INI key (section "SETTINGS") of the password key, and its default. Only the first
    // 16 bytes of the key are used; a password is read back only under the key it was
    // written with.
    static constexpr char PASSWORD_KEY_SETTING[] = "HALVERNS_USER_PASSWORD_KEY";
    static constexpr char DEFAULT_PASSWORD_KEY[] = "TxkeBvnqHmsaPzrJoLfy";

    using AbstractBaseDAO::AbstractBaseDAO;

    std::string createTableSql() const override;
    std::string tableName() const override;

    // Each throws SelectException "ID IS NULL" for an argument of 0 or less.
    std::shared_ptr<HalvernsUser> findById(int32_t id);
    std::shared_ptr<HalvernsUser> findByUsersId(int32_t usersId);
    std::shared_ptr<HalvernsUser> findByHvUserId(int32_t hvUserId);

    // insert when the row's id is 0 or less, else update.
    void save(const HalvernsUser& row);
    // Inserts the row; the row keeps id 0. Throws Qmsy::QmsyException, writing nothing, when
    // the password's stored form would not read back.
    void insert(const HalvernsUser& row);
    // Stores every column of the row with the row's id; no such row changes nothing. Throws
    // as insert.
    void update(const HalvernsUser& row);
    // Throws UpdateException "Remove Invalid argment [id is null]" for an id of 0 or less.
    void remove(int32_t id);

    // The stored form of a plain password: escaped cipher under the password key. Throws
    // Qmsy::QmsyException when that form would not read back, or when the key holds fewer
    // than 16 bytes.
    static std::string encryptPassword(const std::string& plain);
    // The plain password of a stored form. Throws as getPasswordKey.
    static std::string decryptPassword(const std::string& stored);
    // The password key: the setting of the INI file, else the default when the file or the
    // key is absent. Throws Qmsy::QmsyException when the file is there but cannot be read or
    // parsed, so that no password is stored or read under a key the file does not give.
    static std::string getPasswordKey();

  private:
    // The SQL of its statements, in its source.
    struct Texts;

    std::shared_ptr<HalvernsUser> findOne(const std::string& sql, int32_t value);
    // Binds parameters 1 to 9 from the row; returns 9.
    static int bindRow(sqlitepp::SqliteStatement& statement, const HalvernsUser& row);
    static void read(const sqlitepp::SqliteCursor& cursor, HalvernsUser& row);
};

}  // namespace Qmsy::DB
