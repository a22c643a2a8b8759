/*
 * Stores and fetches groupware accounts in table halverns_user, keeping each password as a cipher
 * under a key read from the INI file. The finders share findOne, which rejects ids of 0 or less
 * before building a statement, binds its one parameter and reads the first row. Writes share
 * bindRow, whose zero-based indexes fill the placeholders in column order; update reuses bindRow's
 * returned count to place the id after the nine columns. Nothing caches the key, so each encrypt
 * or decrypt reads the INI file again and a changed setting applies from the next call.
 */
#include "store/jrv/src/HalvernsUserDAO.h"

#include "runtime/Cipher.h"
#include "runtime/Constants.h"
#include "runtime/IniReader.h"
#include "runtime/Logger.h"
#include "store/PathResolver.h"
#include "store/SqliteException.h"
#include "store/detail/RowReading.h"

namespace Qmsy::DB {

struct HalvernsUserDAO::Texts {
    // Starts with a space and holds only the column list, so createTableSql can put the table's
    // name in front of it.
    static constexpr char COLUMNS[] =
        " (  id INTEGER PRIMARY KEY, users_id INTEGER NOT NULL DEFAULT 0, hv_user_id INTEGER NOT "
        "NULL DEFAULT 0, login_id TEXT, password TEXT, name TEXT, mail_address TEXT, rss_id TEXT, "
        "stoken TEXT, authority INTEGER)";
    // ORDER BY id ASC in every finder puts the lowest id first, which is how the lowest id wins
    // when several rows match.
    static constexpr char SELECT_BY_ID[] =
        "SELECT * FROM halverns_user WHERE id = ? ORDER BY id ASC";
    static constexpr char SELECT_BY_USERS_ID[] =
        "SELECT * FROM halverns_user WHERE users_id = ? ORDER BY id ASC";
    static constexpr char SELECT_BY_HV_USER_ID[] =
        "SELECT * FROM halverns_user WHERE hv_user_id = ? ORDER BY id ASC";
    static constexpr char INSERT_COLUMNS[] =
        "(users_id, hv_user_id, login_id, password, name, mail_address, rss_id, stoken, authority) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";
    static constexpr char UPDATE[] =
        "UPDATE halverns_user SET   users_id = ?, hv_user_id = ?, login_id = ?, password = ?, name "
        "= ?, mail_address = ?, rss_id = ?, stoken = ?, authority = ? WHERE id = ?";
    static constexpr char DELETE[] = "DELETE FROM halverns_user WHERE id = ?";
};

std::string HalvernsUserDAO::createTableSql() const {
    return "CREATE TABLE " + tableName() + Texts::COLUMNS;
}

std::string HalvernsUserDAO::tableName() const {
    return HalvernsUser::TABLE_NAME;
}

std::shared_ptr<HalvernsUser> HalvernsUserDAO::findById(int32_t id) {
    Logger::trace("HalvernsUserDAO::findById()");
    return findOne(Texts::SELECT_BY_ID, id);
}

std::shared_ptr<HalvernsUser> HalvernsUserDAO::findByUsersId(int32_t usersId) {
    Logger::trace("HalvernsUserDAO::findByUsersId()");
    return findOne(Texts::SELECT_BY_USERS_ID, usersId);
}

std::shared_ptr<HalvernsUser> HalvernsUserDAO::findByHvUserId(int32_t hvUserId) {
    Logger::trace("HalvernsUserDAO::findByHvUserId()");
    return findOne(Texts::SELECT_BY_HV_USER_ID, hvUserId);
}

// The check comes first, so an argument of 0 or less throws SelectException before any statement
// is prepared.
std::shared_ptr<HalvernsUser> HalvernsUserDAO::findOne(const std::string& sql, int32_t value) {
    if (value <= 0) {
        throw SelectException("ID IS NULL");
    }
    const auto statement = createStatement(sql);
    // Index 0 is the statement's only placeholder; bind indexes in this code count from 0.
    statement->bindInt(0, value);
    const auto cursor = openCursor(*statement);
    return detail::readFirst<HalvernsUser>(*cursor, read);
}

void HalvernsUserDAO::read(const sqlitepp::SqliteCursor& cursor, HalvernsUser& row) {
    row.setId(cursor.getInt(0));
    row.setUsersId(cursor.getInt(1));
    row.setHvUserId(cursor.getInt(2));
    row.setLoginId(cursor.getString(3));
    row.setStoredPassword(cursor.getString(4));
    row.setName(cursor.getString(5));
    row.setMailAddress(cursor.getString(6));
    row.setRssId(cursor.getString(7));
    row.setStoken(cursor.getString(8));
    row.setAuthority(cursor.getInt(9));
}

// Indexes 0 to 8 follow INSERT_COLUMNS and UPDATE's SET list in the same order, so the returned 9
// is the index of UPDATE's tenth placeholder, the id in its WHERE.
int HalvernsUserDAO::bindRow(sqlitepp::SqliteStatement& statement, const HalvernsUser& row) {
    statement.bindInt(0, row.getUsersId());
    statement.bindInt(1, row.getHvUserId());
    statement.bindText(2, row.getLoginId());
    // A row read from the table still holds the cipher, which is rebound unchanged; only a row
    // without a stored form has its plain password encrypted here, so saving a found row never
    // enciphers a cipher again.
    statement.bindText(
        3, row.hasStoredPassword() ? row.getStoredPassword() : encryptPassword(row.getPassword()));
    statement.bindText(4, row.getName());
    statement.bindText(5, row.getMailAddress());
    statement.bindText(6, row.getRssId());
    statement.bindText(7, row.getStoken());
    statement.bindInt(8, row.getAuthority());
    return 9;
}

void HalvernsUserDAO::save(const HalvernsUser& row) {
    // Both 0 and negative ids go to insert.
    if (row.getId() <= 0) {
        insert(row);
    } else {
        update(row);
    }
}

void HalvernsUserDAO::insert(const HalvernsUser& row) {
    Logger::trace("HalvernsUserDAO::insert()");
    const auto statement = createStatement("INSERT INTO " + tableName() + Texts::INSERT_COLUMNS);
    bindRow(*statement, row);
    execute(*statement);
}

void HalvernsUserDAO::update(const HalvernsUser& row) {
    Logger::trace("HalvernsUserDAO::update()");
    const auto statement = createStatement(Texts::UPDATE);
    const int bound = bindRow(*statement, row);
    // Binds the id at index 9, right after bindRow's nine columns.
    statement->bindInt(bound, row.getId());
    execute(*statement);
}

void HalvernsUserDAO::remove(int32_t id) {
    Logger::trace("HalvernsUserDAO::remove()");
    if (id <= 0) {
        throw UpdateException("Remove Invalid argment [id is null]");
    }
    const auto statement = createStatement(Texts::DELETE);
    statement->bindInt(0, id);
    execute(*statement);
}

std::string HalvernsUserDAO::encryptPassword(const std::string& plain) {
    return encryptForStorage(plain, getPasswordKey());
}

std::string HalvernsUserDAO::decryptPassword(const std::string& stored) {
    return decryptString(stored, getPasswordKey(), true);
}

// Called anew by every encrypt and decrypt, with the INI path resolved each time.
std::string HalvernsUserDAO::getPasswordKey() {
    return readIniValueOrFail(PathResolver::getPath(PathType::INI_FILE), Qmsy::SECTION_SETTINGS,
                              PASSWORD_KEY_SETTING, DEFAULT_PASSWORD_KEY);
}

}  // namespace Qmsy::DB
