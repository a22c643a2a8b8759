/*
 * Checks which hosts count as loopback, and that the warning about credentials sent in clear is
 * logged for every other host. Each warning is read back from a log file in a temporary directory.
 */
#include "net/CleartextWarning.h"

#include <gtest/gtest.h>

#include "tests/support/Seams.h"
#include "tests/support/TempDir.h"

namespace {

TEST(CleartextWarningTest, OnlyHostsOtherThanTheLoopbackAreWarnedOf) {
    QmsyTest::TempDir dir;
    QmsyTest::ScopedLogger logger;
    // At WARN level the warning reaches log.txt; the file grows across the cases, so each expected
    // line includes its host.
    logger.configure(dir.write("qmsy.ini", "LOG_LEVEL=WARN\nFILE_PATH=log.txt\n"), "test");
    const struct {
        const char* host;
        bool loopback;
    } cases[] = {
        {"localhost", true},
        {"LocalHost", true},
        {"127.0.0.1", true},
        {"127.8.9.10", true},
        {"::1", true},
        {"[::1]", true},
        {"gw.example", false},
        {"128.0.0.1", false},
        {"10.0.0.1", false},
        {"", false},
        {"localhost.example", false},
    };
    // The whole 127 block counts as loopback, and so does ::1 with or without brackets; the name
    // match ignores case but not extra labels, and an empty host is not loopback.
    for (const auto& c : cases) {
        EXPECT_EQ(c.loopback, Qmsy::Outbound::isLoopbackHost(c.host)) << c.host;
        Qmsy::Outbound::warnOfCleartextCredentials(std::string("HOST_URI http://") + c.host,
                                                   c.host);
        const std::string line = std::string("HOST_URI http://") + c.host +
                                 ": no TLS to another machine; the credentials travel in clear.";
        EXPECT_EQ(!c.loopback, dir.read(dir.file("log.txt")).find(line) != std::string::npos)
            << c.host;
    }
}

}  // namespace
