/*
 * Resolves a setting by code from the system table, using a data-access object reopened at the
 * system file on each call. When the table gives an empty value, it falls back to the INI file.
 */
#include "store/SystemService.h"

#include <boost/algorithm/string/split.hpp>
#include <vector>

#include "runtime/IniReader.h"
#include "runtime/Logger.h"
#include "store/PathResolver.h"
#include "store/WriteTransaction.h"

namespace Qmsy::Service {

DB::SystemDAO& SystemService::getSystemDao() {
    dao_.open(PathResolver::getPath(PathType::SYSTEM_DB));
    return dao_;
}

void SystemService::setValue(const std::string& code, const std::string& value) {
    Logger::trace("SystemService::setValue()");
    Logger::debug("SystemService::setValue()", code);
    DB::SystemDAO& dao = getSystemDao();
    DB::WriteTransaction transaction(dao);
    dao.setValue(code, value);
    transaction.end();
}

std::string SystemService::getIniValue(const std::string& section, const std::string& key) {
    return readIniValue(PathResolver::getPath(PathType::INI_FILE), section, key, std::string());
}

std::string SystemService::getValue(const std::string& code) {
    Logger::trace("SystemService::getValue()");
    const std::string value = getSystemDao().getValue(code);
    // An empty code returns the table's answer as it is, with no INI fallback.
    if (!value.empty() || code.empty()) {
        return value;
    }
    std::vector<std::string> parts;
    // The code is split at every dot: "mail.host" gives section mail and key host, while "a..b"
    // gives section a and an empty key, and b is ignored.
    boost::algorithm::split(parts, code, [](char c) { return c == '.'; });
    if (parts.size() < 2) {
        return std::string();
    }
    return getIniValue(parts[0], parts[1]);
}

}  // namespace Qmsy::Service
