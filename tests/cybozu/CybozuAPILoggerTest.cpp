// The operation logger: its prefix, its lines and when they are written.
#include "client/cybozu/CybozuAPILogger.h"

#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <stdexcept>
#include <string>

#include "runtime/Exception.h"
#include "runtime/Ms932.h"
#include "tests/cybozu/CybozuFixture.h"

using Qmsy::toMs932;

namespace {

using Qmsy::API::CybozuAPILogger;
using Qmsy::Entity::HvTUser;

const std::string START = toMs932("▼伝言登録API問い合わせ開始");
const std::string END = toMs932("▲伝言登録API問い合わせ終了");

class CybozuAPILoggerTest : public QmsyTest::CybozuTest {
  protected:
    // Base setup runs first and points the services at a fresh directory. The ini then configures
    // the logger to write TRACE lines tagged "test" to client.log.
    void SetUp() override {
        CybozuTest::SetUp();
        writeIni("ACCESS_METHOD=local");
    }
    // Passing an empty clock before base teardown keeps a clock set by a test from staying
    // installed for later tests.
    void TearDown() override {
        CybozuAPILogger::setClockForTesting({});
        CybozuTest::TearDown();
    }
    // The log's lines from the first one that holds `part`, each without its level and tag.
    std::vector<std::string> messages() const {
        std::vector<std::string> lines;
        const std::string log = logText();
        for (std::string::size_type at = log.find("[test] - "); at != std::string::npos;
             at = log.find("[test] - ", at + 1)) {
            // 9 is the length of "[test] - ", so start is the first character of the message text.
            const std::string::size_type start = at + 9;
            // The last "][" before the marker closes the level bracket, so the character just
            // before it is the level letter. For example, "[D][test] - X" becomes "D X".
            const std::string::size_type level = log.rfind("][", at);
            // The text runs up to the next line break. If there is none, find returns npos and
            // substr takes the rest of the log.
            lines.push_back(log.substr(level - 1, 1) + " " +
                            log.substr(start, log.find('\n', start) - start));
        }
        return lines;
    }
};

// Each logger writes its start text on construction and its end text with the elapsed time on
// destruction. The prefix comes from the sync user id, which is -1 for a default HvTUser.
TEST_F(CybozuAPILoggerTest, LinesOfAnOperation) {
    HvTUser seven;
    seven.setSyncUsersId(7);
    {
        CybozuAPILogger logger(seven, START, END);
        EXPECT_EQ("USERSID[7] ", logger.prefix());
        logger.success(toMs932("ユーザ件数取得API問い合わせが成功 件数：12"));
    }
    {
        CybozuAPILogger logger(HvTUser(), START, END);
        // With false, failure logs at E level and does not throw. The line break in the message
        // appears in the log as the two characters backslash and n.
        logger.failure(toMs932("伝言登録API問い合わせが失敗\n19108: x"), false);
    }
    const auto lines = messages();
    // Three lines per logger: start, the success or failure line, and end.
    ASSERT_EQ(6u, lines.size());
    EXPECT_EQ("D USERSID[7] " + START, lines[0]);
    EXPECT_EQ("D USERSID[7] " + toMs932("ユーザ件数取得API問い合わせが成功 件数：12"), lines[1]);
    // Only the start of the end line is checked because the elapsed milliseconds vary from run to
    // run.
    EXPECT_EQ(0u, lines[2].find("D USERSID[7] " + END + " ("));
    EXPECT_EQ("D USERSID[-1] " + START, lines[3]);
    EXPECT_EQ("E USERSID[-1] " + toMs932("伝言登録API問い合わせが失敗\\n19108: x"), lines[4]);
    EXPECT_EQ(0u, lines[5].find("D USERSID[-1] " + END + " ("));
}

// With true, failure throws a Qmsy::Exception whose message carries the prefix and the raw line
// break, and whose code is 0. The log line gets the escaped form.
TEST_F(CybozuAPILoggerTest, EndLineAlsoWhenLeftByAnException) {
    HvTUser user;
    user.setSyncUsersId(3);
    const std::string failure = toMs932("ユーザ情報取得API問い合わせが失敗\nreason");
    try {
        CybozuAPILogger logger(user, START, END);
        logger.failure(failure, true);
        ADD_FAILURE() << "no exception";
    } catch (const Qmsy::Exception& e) {
        EXPECT_EQ("USERSID[3] " + failure, e.message());
        EXPECT_EQ(0, e.code());
        EXPECT_NE(std::string::npos,
                  logText().find("[E][test] - USERSID[3] " +
                                 toMs932("ユーザ情報取得API問い合わせが失敗\\nreason") + "\n"))
            << "the line written is the exception's message, its line break escaped";
    }
    // This logger is destroyed while a std::runtime_error unwinds through its scope, and it must
    // still write its end line.
    try {
        CybozuAPILogger logger(user, START, END);
        throw std::runtime_error("passing through");
    } catch (const std::runtime_error&) {
    }
    const std::string log = logText();
    const auto failureLine = log.find("USERSID[3] " + toMs932("ユーザ情報取得API問い合わせが失敗"));
    const auto firstEnd = log.find("USERSID[3] " + END);
    ASSERT_NE(std::string::npos, failureLine);
    EXPECT_LT(failureLine, firstEnd) << "the failure line comes before the end line";
    // Searching after firstEnd finds the second logger's end line, so both loggers ended their
    // frames.
    EXPECT_NE(std::string::npos, log.find("USERSID[3] " + END, firstEnd + 1))
        << "an operation left by another exception still ends its frame";
}

TEST_F(CybozuAPILoggerTest, EndLineCarriesTheElapsedMilliseconds) {
    const boost::posix_time::ptime start(boost::gregorian::date(2027, 1, 31),
                                         boost::posix_time::hours(23) +
                                             boost::posix_time::minutes(59) +
                                             boost::posix_time::seconds(59));
    const struct {
        boost::posix_time::time_duration elapsed;
        const char* text;
    } cases[] = {
        {boost::posix_time::milliseconds(1500), " (1500.000000 msec)"},
        {boost::posix_time::microseconds(2), " (0.002000 msec)"},
        {boost::posix_time::hours(1), " (3600000.000000 msec)"},
    };
    for (const auto& c : cases) {
        // Reset for each case so that the new logger's constructor again reads the start time.
        bool started = false;
        // The first clock read, in the constructor, returns start, and every later read returns
        // start plus elapsed. The end line shows that difference in milliseconds with six
        // decimals: 1500 ms gives 1500.000000, 2 µs gives 0.002000, and one hour gives
        // 3600000.000000.
        CybozuAPILogger::setClockForTesting([&] {
            const auto now = started ? start + c.elapsed : start;
            started = true;
            return now;
        });
        { CybozuAPILogger logger(HvTUser(), START, END); }
        EXPECT_NE(std::string::npos, logText().find("USERSID[-1] " + END + c.text + "\n"))
            << c.text;
    }
}

}  // namespace
