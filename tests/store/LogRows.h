// Log files filled with rows of chosen times, as the synchronisation program writes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/jrv/src/LogDAO.h"

namespace QmsyTest {

struct LogRow {
    int32_t userId;  // 0 is stored as NULL
    int32_t type;
    int32_t level;
    std::string updated;  // "YYYY-MM-DD HH:MM:SS", also the register time
    std::string message;
};

// Creates the file (and its directory) with the log table when missing and inserts the
// rows in order, so a fresh file numbers them 1, 2, ...
void seedLog(const std::string& path, const std::vector<LogRow>& rows);

// The messages of `rows`, in list order.
std::vector<std::string> messagesOf(const Qmsy::DB::LogList& rows);

}  // namespace QmsyTest
