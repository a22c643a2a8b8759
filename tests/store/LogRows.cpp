/*
 * Test helpers that fill log files directly. seedLog lets LogDAO create the file and its schema,
 * then inserts the rows through a separate connection in one transaction. messagesOf reduces a
 * list to its messages in order for comparisons.
 */
#include "tests/store/LogRows.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include "store/FormatSql.h"
#include "tests/store/StoreFixture.h"

namespace QmsyTest {

void seedLog(const std::string& path, const std::vector<LogRow>& rows) {
    // The parent directory has to exist before SQLite can create the file in it.
    boost::filesystem::create_directories(boost::filesystem::path(path).parent_path());
    {
        // Opening a LogDAO creates the table and index the same way the code under test does; the
        // scope closes it before the rows are written.
        Qmsy::DB::LogDAO creator;
        creator.open(path);
    }
    OtherConnection other(path);
    other.exec("BEGIN");
    for (const LogRow& row : rows) {
        // Status, code and process are fixed. A userId of 0 becomes SQL NULL, and the row's time
        // fills both register_datetime and update_datetime.
        other.exec(Qmsy::formatSql(
            "INSERT INTO log(status,user_id,type,level,code,message,register_datetime,"
            "update_datetime,process) VALUES(10,%s,%d,%d,'1100',%Q,%Q,%Q,'sync')",
            row.userId == 0 ? "NULL" : std::to_string(row.userId).c_str(), row.type, row.level,
            row.message.c_str(), row.updated.c_str(), row.updated.c_str()));
    }
    other.exec("COMMIT");
}

std::vector<std::string> messagesOf(const Qmsy::DB::LogList& rows) {
    std::vector<std::string> messages;
    for (const Qmsy::DB::Log& row : rows) {
        messages.push_back(row.getMessage());
    }
    return messages;
}

}  // namespace QmsyTest
