// Reading keys of the program's INI file, as the pages do for their "SETTINGS" keys.
#pragma once

#include <string>

#include "store/SettingsKeys.h"

namespace Qmsy::Service {
class SystemService;
}

// A cheap handle on the ServiceManager's system service that reads the INI file only,
// never the system table: these values change only by editing the file. Converting a
// value (to a number, with the reader's own default) is the reader's work.
class SettingsAccessor {
  public:
    // Reads and opens nothing.
    SettingsAccessor();

    // The value of `key` in `section` of qmsy/bin/qmsy.ini, read anew on every call; empty
    // when the file, the section or the key is missing or the value is empty. Throws only
    // the path resolver's filesystem_error.
    std::string get(const std::string& section, const std::string& key) const;

  private:
    // Not owned: the service lives as long as the program.
    Qmsy::Service::SystemService* systemService_;
};
