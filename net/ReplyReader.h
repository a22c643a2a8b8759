// The one reader of a reply: its heads and their checks, its framing, its body, every byte
// counted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "net/detail/ReplyFraming.h"

namespace Poco::Net {
class HTTPResponse;
}

namespace Qmsy::Outbound {

// The most bytes of one reply's body a client reads unless it names its own cap (the groupware
// client reads this much of a body, or of a local program's whole output).
inline constexpr std::size_t MAX_REPLY_BYTES = 16 * 1024 * 1024;
// The most bytes a reply's heads (interim ones included) and the framing of its body (chunk
// size lines, line breaks, trailer fields) may take beyond its body's cap.
inline constexpr std::size_t MAX_FRAMING_BYTES = 1024 * 1024;
// The most bytes of one head, from its status line through its empty line (the blank lines
// before it not counted): within MAX_FRAMING_BYTES, a head is bounded on its own, as the trailer
// section is (ReplyFraming.h), before the library reads its fields.
inline constexpr std::size_t MAX_HEAD_BYTES = 64 * 1024;

// The status the HTTP library's status type holds for `status` as a peer sent it: the same for
// 100 to 511, 500 (the general status of its class, as HTTP has clients read a status they do
// not know) for 512 to 599, which the type does not hold (reading such a value is undefined).
// Throws Poco::Net::MessageException for a status outside 100 to 599, which is no HTTP status.
int heldStatus(int status);

// Throws Poco::DataFormatException ("reply larger than <maxBytes> bytes") when `size` is above
// `maxBytes`.
void requireWithinCap(std::uint64_t size, std::uint64_t maxBytes);

// Reads one reply to one request from the bytes of the connection that carried the request,
// in the order they come: interim heads (1xx but 101) passed over, the final head, then the
// body as the head frames it. Every byte it takes (heads, chunk framing, body) is counted
// against the body's cap plus MAX_FRAMING_BYTES; past that, Poco::DataFormatException. Made
// for one exchange and ended with it; after any exception the connection holds bytes of the
// reply that were not read, and must not carry another request.
class ReplyReader : private detail::ReplyBytes {
  public:
    // `bytes` must outlive the reader. `bodyExpected` is false for a reply to HEAD, which has no
    // body whatever its head says; `maxBody` is the body's cap; `reused` tells that the request
    // went on a connection kept alive from an earlier one.
    ReplyReader(detail::ReplyBytes& bytes, bool bodyExpected, std::size_t maxBody, bool reused);

    // Reads the heads up to the final one into `response` (version, status, reason, fields) and
    // returns its status as the peer sent it (which `response` holds as heldStatus gives it).
    // Throws Poco::Net::NoMessageException when the connection ended before any byte of a reply
    // (blank lines before the status line are none);
    // CutReplyException when the connection ended or failed (a reset; over TLS an end without
    // TLS's closing alert) before the end of the final head, when a head holds a byte 0xFF, and
    // for a head whose framing tells no end (requireReadableFraming); Poco::Net::NoMessageException
    // too for a first head 408 on a reused connection, which is the server's closing of the idle
    // connection (begun() then tells that none of a reply came); Poco::Net::MessageException for
    // a status line or header field that cannot be read and a status that is no HTTP status
    // (heldStatus); Poco::DataFormatException past the bound and for a head longer than
    // MAX_HEAD_BYTES; Poco::TimeoutException when the bytes do. REQUIRES: called once.
    int readHead(Poco::Net::HTTPResponse& response);

    // The whole body of the reply whose head readHead read: none for a reply to HEAD and for
    // 1xx, 204 and 304; else as many bytes as its Content-Length, its chunks read through the
    // trailer section (ChunkedBody), or every byte up to the connection's clean end. Throws
    // Poco::DataFormatException when it holds more than the cap (a Content-Length above the cap
    // at once), or past the bound; CutReplyException when the connection ends or fails before
    // the body's end, and for a chunked body that cannot be read; Poco::TimeoutException when the
    // bytes do.
    std::string readBody();

    // Whether any byte of the reply came, blank lines before its status line not counted. A
    // first head 408 on a reused connection counts as none.
    bool begun() const { return begun_; }
    // Whether the connection may carry another request once the body was read: the reply asked
    // to keep it alive and its body did not run to the connection's end.
    bool keepsConnection() const { return keepsConnection_; }

  private:
    int nextByte() override;
    int readBytes(char* buffer, std::streamsize length) override;
    void count(std::uint64_t bytes);

    // One head's bytes, up to and with its empty line.
    std::string readHeadBytes();
    // Reads `head` into `response`; returns its status as sent.
    int parseHead(const std::string& head, Poco::Net::HTTPResponse& response);
    std::string readSized(std::uint64_t length);
    std::string readToTheEnd();
    std::string readChunks();

    detail::ReplyBytes& bytes_;
    bool bodyExpected_;
    std::size_t maxBody_;
    std::uint64_t limit_;
    bool reused_;
    std::uint64_t counted_ = 0;
    bool begun_ = false;
    bool keepsConnection_ = false;
    // The final head's framing, for readBody.
    bool hasBody_ = false;
    bool chunked_ = false;
    bool sized_ = false;
    std::uint64_t length_ = 0;
};

}  // namespace Qmsy::Outbound
