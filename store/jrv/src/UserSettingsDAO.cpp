/*
 * Maps rows of user_settings, a users id plus one setting text, to UserSettings objects. Finders
 * share findFirst, which binds one integer and lets detail::readFirst fill a fresh row through
 * read; both SELECTs order by id, so the lowest id comes first. The setting column holds the row's
 * own JSON: read passes it to fromJson and bindRow takes toJson, so the format is set by
 * UserSettings. No method checks an id before running its statement.
 */
#include "store/jrv/src/UserSettingsDAO.h"

#include "runtime/Logger.h"
#include "store/FormatSql.h"
#include "store/detail/RowReading.h"

namespace Qmsy::DB {

struct UserSettingsDAO::Texts {
    static constexpr char CREATE_TABLE[] =
        "CREATE TABLE user_settings(  id INTEGER PRIMARY KEY, users_id INTEGER NOT NULL, setting "
        "TEXT)";
    static constexpr char SELECT_BY_USERS_ID[] =
        "SELECT * FROM user_settings WHERE users_id = ? ORDER BY id ASC";
    static constexpr char SELECT_BY_ID[] =
        "SELECT * FROM user_settings WHERE id = ? ORDER BY id ASC";
    static constexpr char INSERT[] = "INSERT INTO user_settings(users_id, setting) VALUES(?, ?);";
    static constexpr char UPDATE[] = "UPDATE user_settings SET users_id = ?, setting = ? WHERE ";
    static constexpr char DELETE[] = "DELETE FROM user_settings WHERE id = ?";
};

std::string UserSettingsDAO::createTableSql() const {
    return Texts::CREATE_TABLE;
}

std::string UserSettingsDAO::tableName() const {
    return UserSettings::TABLE_NAME;
}

std::shared_ptr<UserSettings> UserSettingsDAO::findByUsersId(int32_t usersId) {
    Logger::trace("UserSettingsDAO::findByUsersId()");
    return findFirst(Texts::SELECT_BY_USERS_ID, usersId);
}

std::shared_ptr<UserSettings> UserSettingsDAO::findById(int32_t id) {
    Logger::trace("UserSettingsDAO::findById()");
    return findFirst(Texts::SELECT_BY_ID, id);
}

std::shared_ptr<UserSettings> UserSettingsDAO::findFirst(const char* sql, int32_t value) {
    const auto statement = createStatement(sql);
    statement->bindInt(0, value);
    const auto cursor = openCursor(*statement);
    return detail::readFirst<UserSettings>(*cursor, read);
}

void UserSettingsDAO::read(const sqlitepp::SqliteCursor& cursor, UserSettings& row) {
    row.setId(cursor.getInt(0));
    row.setUsersId(cursor.getInt(1));
    // How bad or empty text is handled is up to UserSettings::fromJson; nothing here catches its
    // failures.
    row.fromJson(cursor.getString(2));
}

void UserSettingsDAO::bindRow(sqlitepp::SqliteStatement& statement, const UserSettings& row) {
    statement.bindInt(0, row.getUsersId());
    statement.bindText(1, row.toJson());
}

void UserSettingsDAO::save(const UserSettings& row) {
    // Any non-zero id, negative included, is sent to update.
    if (row.getId() != 0) {
        update(row);
    } else {
        insert(row);
    }
}

void UserSettingsDAO::insert(const UserSettings& row) {
    Logger::trace("UserSettingsDAO::insert()");
    const auto statement = createStatement(Texts::INSERT);
    bindRow(*statement, row);
    execute(*statement);
}

void UserSettingsDAO::update(const UserSettings& row) {
    Logger::trace("UserSettingsDAO::update()");
    // The id is written into the WHERE text: id 4 gives "UPDATE user_settings SET users_id = ?,
    // setting = ? WHERE id = 4". When no row has that id, nothing matches and nothing changes.
    const auto statement = createStatement(Texts::UPDATE + formatSql("id = %d", row.getId()));
    bindRow(*statement, row);
    execute(*statement);
}

void UserSettingsDAO::remove(int32_t id) {
    Logger::trace("UserSettingsDAO::remove()");
    // There is no id check, so any value, including 0 or a negative one, runs the DELETE as given.
    const auto statement = createStatement(Texts::DELETE);
    statement->bindInt(0, id);
    execute(*statement);
}

}  // namespace Qmsy::DB
