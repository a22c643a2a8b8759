// The service that keeps settings in the system table, falling back to the INI file.
#pragma once

#include <string>

#include "store/AbstractBaseService.h"
#include "store/jrv/src/SystemDAO.h"

namespace Qmsy::Service {

class ServiceManager;

// Settings by code "<section>.<key>": a value stored in the system table (file
// data/system/system, shared by every process) overrides the key of the INI file
// qmsy/bin/qmsy.ini. Nothing is cached: every call queries the table and every fallback
// reads the file again. Built only by the ServiceManager; no operation takes the mutex.
// Operations that touch the table throw the path resolver's filesystem_error and the data
// layer's exceptions; reading the INI file never throws.
class SystemService : public AbstractBaseService {
  public:
    ~SystemService() override = default;

    // Stores `value` under `code` in the table, inside a write transaction (rolled back
    // when it fails). The value is stored as given: a secret must be enciphered first.
    void setValue(const std::string& code, const std::string& value);
    // The INI file's value of `key` in `section` (the key alone for an empty section);
    // empty when the file, the section or the key is missing or the value is empty.
    std::string getIniValue(const std::string& section, const std::string& key);
    // The table's value of `code`; when that is empty, the INI value of the code's first
    // two parts split at "." (empty parts kept, further parts ignored); empty for a code
    // without ".", whose INI file is then not read.
    std::string getValue(const std::string& code);

  private:
    friend class ServiceManager;
    SystemService() = default;

    // The data-access object pointed at the system file, which is created with its table
    // when missing.
    DB::SystemDAO& getSystemDao();

    DB::SystemDAO dao_;
};

}  // namespace Qmsy::Service
