#include "net/ReplyReader.h"

#include <gtest/gtest.h>

#include <Poco/Exception.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/NetException.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "net/CutReplyException.h"

namespace {

using Qmsy::Outbound::ReplyReader;

// The bytes of a connection that gives `bytes`, in pieces of at most `piece`, then ends.
class StringBytes : public Qmsy::Outbound::detail::ReplyBytes {
  public:
    explicit StringBytes(std::string bytes, std::size_t piece = 8192)
        : bytes_(std::move(bytes)), piece_(piece) {}
    int nextByte() override {
        return next_ < bytes_.size() ? static_cast<unsigned char>(bytes_[next_++]) : -1;
    }
    int readBytes(char* buffer, std::streamsize length) override {
        const std::size_t taken =
            std::min({bytes_.size() - next_, static_cast<std::size_t>(length), piece_});
        std::memcpy(buffer, bytes_.data() + next_, taken);
        next_ += taken;
        return static_cast<int>(taken);
    }
    std::size_t left() const { return bytes_.size() - next_; }

  private:
    std::string bytes_;
    std::size_t piece_;
    std::size_t next_ = 0;
};

// A body up to its cap is read whole, whatever its framing; one above it is refused, one with a
// Content-Length above the cap before any byte of it is read.
TEST(ReplyReaderTest, ReadsTheWholeBodyUpToTheCap) {
    const struct {
        std::size_t length;
        std::size_t cap;
        bool read;
    } cases[] = {
        {0, 10, true},       {10, 10, true},       {11, 10, false},      {8192, 8192, true},
        {8193, 8192, false}, {20000, 20000, true}, {3 * 8192, 1, false},
    };
    for (const auto& c : cases) {
        const std::string body(c.length, 'x');
        for (const bool sized : {true, false}) {
            const std::string label = std::to_string(c.length) + (sized ? " sized" : " to the end");
            StringBytes bytes(std::string("HTTP/1.1 200 OK\r\n") +
                              (sized ? "Content-Length: " + std::to_string(c.length) + "\r\n"
                                     : "Connection: close\r\n") +
                              "\r\n" + body);
            ReplyReader reader(bytes, true, c.cap, false);
            Poco::Net::HTTPResponse response;
            EXPECT_EQ(200, reader.readHead(response)) << label;
            if (c.read) {
                EXPECT_EQ(body, reader.readBody()) << label;
                EXPECT_EQ(sized, reader.keepsConnection()) << label;
                continue;
            }
            try {
                reader.readBody();
                ADD_FAILURE() << label << " passed a cap of " << c.cap;
            } catch (const Poco::DataFormatException& e) {
                EXPECT_EQ("reply larger than " + std::to_string(c.cap) + " bytes", e.message())
                    << label;
            }
            if (sized) {
                EXPECT_EQ(c.length, bytes.left()) << label << ": refused before it was read";
            }
        }
    }
    EXPECT_EQ(16u * 1024 * 1024, Qmsy::Outbound::MAX_REPLY_BYTES);
}

// The head as the peer wrote it: its status as sent (and as the library's type holds it), its
// version, reason and fields; heads that cannot be read are refused as what they are.
TEST(ReplyReaderTest, ReadsTheHeadAsWritten) {
    const struct {
        std::string head;
        int sent;  // 0: refused
        int held;
        const char* failure;
    } cases[] = {
        {"HTTP/1.1 204 No Content\r\nX-A: 1\r\n\r\n", 204, 204, ""},
        {"\r\n\r\nHTTP/1.0 200 OK\nX-A: 1\n\n", 200, 200, ""},
        {"HTTP/1.1 599 Network Connect Timeout\r\nX-A: 1\r\n\r\n", 599, 500, ""},
        {"HTTP/1.1 600 Beyond\r\nX-A: 1\r\n\r\n", 0, 0, "MessageException"},
        {"HTTP/1.1 2x0 Letters\r\nX-A: 1\r\n\r\n", 0, 0, "MessageException"},
        {"HTTP/1.1 200 OK\r\nX-A: 1\r\n\rX-B: 2\r\n\r\n", 0, 0, "MessageException"},
        {"HTTP/1.1 200 OK\r\nX-A: \xFF\r\n\r\n", 0, 0, "CutReplyException"},
        {"HTTP/1.1 200 OK\r\nX-A: 1\r\n", 0, 0, "CutReplyException"},
        {"", 0, 0, "NoMessageException"},
        {"\r\n\r\n", 0, 0, "NoMessageException"},
    };
    for (const auto& c : cases) {
        StringBytes bytes(c.head);
        ReplyReader reader(bytes, true, 100, false);
        Poco::Net::HTTPResponse response;
        try {
            EXPECT_EQ(c.sent, reader.readHead(response)) << c.head;
            EXPECT_EQ(c.held, static_cast<int>(response.getStatus())) << c.head;
            EXPECT_EQ("1", response.get("X-A")) << c.head;
            EXPECT_EQ(0u, bytes.left()) << c.head;
        } catch (const Qmsy::Outbound::CutReplyException& e) {
            EXPECT_STREQ("CutReplyException", c.failure) << c.head << ": " << e.displayText();
            EXPECT_TRUE(reader.begun()) << c.head;
        } catch (const Poco::Net::NoMessageException& e) {
            EXPECT_STREQ("NoMessageException", c.failure) << c.head << ": " << e.displayText();
            // Blank lines before a status line are no reply.
            EXPECT_FALSE(reader.begun()) << c.head;
        } catch (const Poco::Net::MessageException& e) {
            EXPECT_STREQ("MessageException", c.failure) << c.head << ": " << e.displayText();
        }
    }
}

// A head is read up to MAX_HEAD_BYTES from its status line through its empty line, whatever
// blank lines came before it; one longer is refused before the library reads its fields, also
// an interim one.
TEST(ReplyReaderTest, AHeadIsBoundedOnItsOwn) {
    const std::size_t most = Qmsy::Outbound::MAX_HEAD_BYTES;
    // A head of `size` bytes whose fields fill what the status line and the empty line leave.
    const auto head = [](std::size_t size) {
        const std::string status = "HTTP/1.1 200 OK\r\n";
        const std::string length = "Content-Length: 0\r\n";
        std::string fields;
        std::size_t left = size - status.size() - length.size() - 2;
        while (left > 0) {
            // Fields of at most 4,000 bytes, each of at least "X: \r\n".
            const std::size_t field = left > 4005 ? 4000 : left;
            fields += "X: " + std::string(field - 5, 'v') + "\r\n";
            left -= field;
        }
        return status + length + fields + "\r\n";
    };
    const struct {
        const char* label;
        std::string reply;
        bool read;
    } cases[] = {
        {"the most", head(most), true},
        {"the most, after blank lines", "\r\n\r\n" + head(most), true},
        {"one byte more", head(most + 1), false},
        {"an interim head one byte longer", head(most + 1).replace(9, 3, "103") + head(100), false},
    };
    for (const auto& c : cases) {
        StringBytes bytes(c.reply);
        ReplyReader reader(bytes, true, 100, false);
        Poco::Net::HTTPResponse response;
        try {
            EXPECT_EQ(200, reader.readHead(response)) << c.label;
            EXPECT_TRUE(c.read) << c.label << ": read";
        } catch (const Poco::DataFormatException& e) {
            EXPECT_FALSE(c.read) << c.label << ": " << e.displayText();
            EXPECT_EQ("reply's head longer than " + std::to_string(most) + " bytes", e.message())
                << c.label;
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.label << ": " << e.what();
        }
    }
}

}  // namespace
