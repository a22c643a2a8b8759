// Reading keys of the program's INI file, as the pages do for their "SETTINGS" keys.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

#include "store/SettingsKeys.h"

namespace Qmsy::Service {
class SystemService;
}

// A cheap handle on the ServiceManager's system service that reads the INI file only,
// never the system table: these values change only by editing the file. Converting a text
// value is the reader's work; an integer is read with getInt.
class SettingsAccessor {
  public:
    // Reads and opens nothing.
    SettingsAccessor();

    // The value of `key` in `section` of qmsy/bin/qmsy.ini, read anew on every call (once for
    // the whole request while the request's IniSnapshot lives); empty when the file, the
    // section or the key is missing or the value is empty. Throws only the path resolver's
    // filesystem_error.
    std::string get(const std::string& section, const std::string& key) const;

    // The integer of `key` in section SECTION_SETTINGS: its value as signed digits
    // (readSignedDigits: an optional sign and digits, nothing else, within 32 bits) no less
    // than `lowest`. For anything else (a missing or empty key, not such a number, below
    // `lowest`) `fallback`, after one debug line "bad param(KEY_<key>): " with the value and
    // the reason. Throws as get.
    int32_t getInt(const std::string& key, int32_t fallback,
                   int32_t lowest = std::numeric_limits<int32_t>::min()) const;

  private:
    // Not owned: the service lives as long as the program.
    Qmsy::Service::SystemService* systemService_;
};
