// Fixture of the alert-mail tests: the "MAIL" settings in the INI file and the system table,
// and the log file written while a test runs.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "store/ServiceManager.h"
#include "store/SystemService.h"
#include "tests/store/StoreFixture.h"

namespace QmsyTest {

class MailTest : public StoreTest {
  protected:
    // Writes the INI file: the logger's keys (everything to log.txt beside it) and
    // `mailLines` ("KEY=value" lines) in section MAIL. Configures the logger from it.
    void writeIni(const std::vector<std::string>& mailLines = {}) {
        std::string text = "LOG_LEVEL=TRACE\nFILE_PATH=log.txt\n[MAIL]\n";
        for (const auto& line : mailLines) {
            text += line + "\n";
        }
        logger_.configure(dir_.write("qmsy/bin/qmsy.ini", text), "zezoda.did");
    }
    // Stores `value` under MAIL.`key` in the system table.
    static void setMail(const std::string& key, const std::string& value) {
        Qmsy::Service::ServiceManager::getInstance().getSystemService().setValue("MAIL." + key,
                                                                                 value);
    }
    static void setMail(const std::vector<std::pair<std::string, std::string>>& settings) {
        for (const auto& [key, value] : settings) {
            setMail(key, value);
        }
    }
    // What the logger has written so far.
    std::string logText() const { return TempDir::read(dir_.file("qmsy/bin/log.txt")); }

    ScopedLogger logger_;
};

}  // namespace QmsyTest
