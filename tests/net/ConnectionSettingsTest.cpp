#include "net/ConnectionSettings.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/Seams.h"
#include "tests/support/TempDir.h"

namespace {

using Qmsy::Outbound::ConnectionSettings;

// API_TIMEOUT as written, the seconds taken and the warning line it gives ("" for none): a
// time-out of no seconds would leave an exchange, and a locally started program, without a
// deadline, so the default stands in for it.
TEST(ConnectionSettingsTest, TimeOutOfNoSecondsTakesTheDefaultWithAWarning) {
    QmsyTest::TempDir dir;
    QmsyTest::ScopedLogger logger;
    logger.configure(dir.write("logger.ini", "LOG_LEVEL=WARN\nFILE_PATH=log.txt\n"), "test");
    const struct {
        const char* value;
        int32_t seconds;
        const char* warning;
    } cases[] = {
        {"", 60, ""},
        {"7", 7, ""},
        {" +1", 1, ""},
        {"2147483647", 2147483647, ""},
        {"x", 60, ""},
        {"0", 60, "API_TIMEOUT : 0 is no time-out; 60 is used"},
        {"-0", 60, "API_TIMEOUT : 0 is no time-out; 60 is used"},
        {"-5", 60, "API_TIMEOUT : -5 is no time-out; 60 is used"},
        {"-99999999999", 60, "API_TIMEOUT : -2147483648 is no time-out; 60 is used"},
    };
    for (const auto& c : cases) {
        const std::string ini =
            dir.write("qmsy.ini", std::string("[SETTINGS]\nAPI_TIMEOUT=") + c.value + "\n");
        const std::string log = dir.file("log.txt");
        const std::size_t before = dir.read(log).size();
        EXPECT_EQ(c.seconds, ConnectionSettings::read(ini).apiTimeout) << c.value;
        const std::string written = dir.read(log).substr(before);
        if (*c.warning == '\0') {
            EXPECT_EQ("", written) << c.value;
        } else {
            EXPECT_NE(std::string::npos,
                      written.find(std::string("[W][test] - ") + c.warning + "\n"))
                << c.value;
        }
    }
}

}  // namespace
