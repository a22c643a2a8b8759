/*
 * Maps rows of the system table, a code/value store, to System objects. Finders prepare a
 * statement, walk the cursor in readOne or the findAll loop, and fill rows through read, whose
 * column order must match the CREATE TABLE text. getValue and setValue are built on findByCode and
 * save, so setValue updates the code's existing row or inserts a new one. save sends any non-zero
 * id to update, which checks that the row exists before it builds its WHERE clause.
 */
#include "store/jrv/src/SystemDAO.h"

#include "runtime/Logger.h"
#include "runtime/Ms932.h"
#include "store/FormatSql.h"
#include "store/SqliteException.h"
#include "store/detail/LocatedThrow.h"

namespace Qmsy::DB {

struct SystemDAO::Texts {
    static constexpr char SOURCE_PATH[] = "jrv/src/SystemDAO";

    static constexpr char CREATE_TABLE[] =
        "CREATE TABLE system(  id INTEGER PRIMARY KEY, status INTEGER NOT NULL DEFAULT 1, code "
        "TEXT UNIQUE, value TEXT, version_no INTEGER);";
    static constexpr char SELECT_ALL[] = "SELECT * FROM system";
    static constexpr char SELECT_BY_CODE[] = "SELECT * FROM system WHERE code=?";
    static constexpr char SELECT_BY_ID[] = "SELECT * FROM system WHERE id=?";
    static constexpr char INSERT[] = "INSERT INTO system (status,code,value) VALUES(?,?,?)";
    static constexpr char UPDATE[] = "UPDATE system SET status=?,code=?,value=? WHERE ";
    static constexpr char DELETE[] = "DELETE FROM system WHERE id = ?";
};

namespace {

// "2つ以上のデータを取得しました" (two or more rows were read), in MS932.
const std::string& moreThanOneRowMessage() {
    // The function-local static is converted once, on first use, and later calls reuse the same
    // text.
    static const std::string text = toMs932("2つ以上のデータを取得しました");
    return text;
}

}  // namespace

std::string SystemDAO::createTableSql() const {
    return Texts::CREATE_TABLE;
}

std::string SystemDAO::tableName() const {
    return System::TABLE_NAME;
}

std::shared_ptr<SystemList> SystemDAO::findAll() {
    Logger::trace("SystemDAO::findAll()");
    const auto statement = createStatement(Texts::SELECT_ALL);
    const auto cursor = openCursor(*statement);
    auto rows = std::make_shared<SystemList>();
    while (cursor->next()) {
        auto row = std::make_unique<System>();
        read(*cursor, *row);
        // The unique_ptr owns the row until the list takes it, so a throwing read frees it;
        // release hands ownership to the ptr_vector.
        rows->push_back(row.release());
    }
    return rows;
}

std::shared_ptr<System> SystemDAO::findByCode(const std::string& code) {
    Logger::trace("SystemDAO::findByCode()");
    const auto statement = createStatement(Texts::SELECT_BY_CODE);
    statement->bindText(0, code);
    return readOne(*statement, moreThanOneRowMessage());
}

std::shared_ptr<System> SystemDAO::findById(int32_t id) {
    Logger::trace("SystemDAO::findById()");
    const auto statement = createStatement(Texts::SELECT_BY_ID);
    statement->bindInt(0, id);
    return readOne(*statement, std::string());
}

std::shared_ptr<System> SystemDAO::readOne(sqlitepp::SqliteStatement& statement,
                                           const std::string& tooMany) {
    const auto cursor = openCursor(statement);
    auto row = std::make_shared<System>();
    bool found = false;
    // The loop goes past the first row only to detect a second one: the first fills the row, a
    // second throws tooMany, and no rows leave the fresh row with id 0.
    while (cursor->next()) {
        if (found) {
            throw SelectException(tooMany);
        }
        read(*cursor, *row);
        found = true;
    }
    return row;
}

// Indexes follow the CREATE TABLE column order: id, status, code, value, version_no.
void SystemDAO::read(const sqlitepp::SqliteCursor& cursor, System& row) {
    row.setId(cursor.getInt(0));
    row.setStatus(cursor.getInt(1));
    row.setCode(cursor.getString(2));
    row.setValue(cursor.getString(3));
    row.setVersionNo(cursor.getInt(4));
}

std::string SystemDAO::getValue(const std::string& code) {
    return findByCode(code)->getValue();
}

void SystemDAO::setValue(const std::string& code, const std::string& value) {
    Logger::trace("SystemDAO::setValue()");
    const auto row = findByCode(code);
    // A miss returns a fresh row with no code, so the code is set before save; a found row keeps
    // its id and is therefore updated.
    row->setCode(code);
    row->setValue(value);
    save(*row);
}

void SystemDAO::save(const System& row) {
    // A negative id also goes to update, which throws unless a row with that id exists.
    if (row.getId() != 0) {
        update(row);
    } else {
        insert(row);
    }
}

void SystemDAO::insert(const System& row) {
    Logger::trace("SystemDAO::insert()");
    const auto statement = createStatement(Texts::INSERT);
    statement->bindInt(0, row.getStatus());
    statement->bindText(1, row.getCode());
    statement->bindText(2, row.getValue());
    execute(*statement);
}

void SystemDAO::update(const System& row) {
    Logger::trace("SystemDAO::update()");
    // The id is written into the SQL text: id 7 gives "id=7", which exists checks first and UPDATE
    // then ends with as "WHERE id=7". Id 0 throws without running any query.
    const std::string condition = formatSql("id=%d", row.getId());
    if (row.getId() == 0 || !exists(System::TABLE_NAME, condition)) {
        QMSY_THROW_UPDATE_EXCEPTION("", Texts::SOURCE_PATH);
    }
    const auto statement = createStatement(Texts::UPDATE + condition);
    statement->bindInt(0, row.getStatus());
    statement->bindText(1, row.getCode());
    statement->bindText(2, row.getValue());
    execute(*statement);
}

void SystemDAO::remove(int32_t id) {
    Logger::trace("SystemDAO::remove()");
    if (id <= 0) {
        QMSY_THROW_UPDATE_EXCEPTION("remove invalid argment", Texts::SOURCE_PATH);
    }
    const auto statement = createStatement(Texts::DELETE);
    statement->bindInt(0, id);
    execute(*statement);
}

}  // namespace Qmsy::DB
