#include "net/ReplyReader.h"

#include <gtest/gtest.h>

#include <Poco/Exception.h>
#include <Poco/Net/HTTPClientSession.h>

#include <sstream>

namespace {

TEST(ReplyReaderTest, ReadsTheWholeBodyUpToTheCap) {
    Poco::Net::HTTPClientSession session("127.0.0.1", 9);
    const struct {
        std::size_t length;
        std::size_t cap;
        bool read;
    } cases[] = {
        {0, 10, true},       {10, 10, true},       {11, 10, false},      {8192, 8192, true},
        {8193, 8192, false}, {20000, 20000, true}, {3 * 8192, 1, false},
    };
    for (const auto& c : cases) {
        std::string body(c.length, 'x');
        body.replace(0, std::min<std::size_t>(body.size(), 3), "abc", 0,
                     std::min<std::size_t>(body.size(), 3));
        std::istringstream in(body);
        if (c.read) {
            EXPECT_EQ(body, Qmsy::Outbound::readReply(in, session, c.cap)) << c.length;
        } else {
            try {
                Qmsy::Outbound::readReply(in, session, c.cap);
                ADD_FAILURE() << c.length << " bytes passed a cap of " << c.cap;
            } catch (const Poco::DataFormatException& e) {
                EXPECT_EQ("reply larger than " + std::to_string(c.cap) + " bytes", e.message());
            }
        }
    }
    EXPECT_EQ(16u * 1024 * 1024, Qmsy::Outbound::MAX_REPLY_BYTES);
}

}  // namespace
