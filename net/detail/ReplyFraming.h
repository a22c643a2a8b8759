// Where the body of a reply ends: its Content-Length, or its chunks read to their end.
#pragma once

#include <cstdint>
#include <istream>
#include <streambuf>

namespace Poco::Net {
class HTTPResponse;
}

namespace Qmsy::Outbound::detail {

// The bytes of a connection that follow a reply's head, as its session has buffered them.
class ReplyBytes {
  public:
    virtual ~ReplyBytes() = default;
    // The next byte (0 to 255), or -1 at the connection's end. Throws the network library's
    // failure of the connection.
    virtual int nextByte() = 0;
    // Up to `length` bytes into `buffer`; 0 at the connection's end. Throws as nextByte.
    virtual int readBytes(char* buffer, std::streamsize length) = 0;
};

// Whether a reply of `status` to a request that expects a body (any but HEAD) has one: not
// an informational one, 204 or 304.
bool hasBody(const Poco::Net::HTTPResponse& response, bool bodyExpected);

// Throws CutReplyException when the body of `response` has a framing that tells no end: a
// Content-Length (without chunked transfer coding) that is not decimal digits, or more than
// a 64-bit count holds (a sign, letters, blanks inside, empty).
void requireReadableLength(const Poco::Net::HTTPResponse& response);

// A chunked body (HTTP/1.1 chunked transfer coding) as a stream of the data of its chunks,
// read from `bytes` up to its last chunk and through the trailer section after it, so that the
// connection is left at the start of the next reply. Reading it throws, from the stream's
// buffer, CutReplyException for a chunk size that is not 1 to 8 hexadecimal digits (blanks
// and extensions after ";" may follow them), for chunk data not followed by its line break
// (CR LF, or LF), and for the connection's end before the empty line that ends the trailer
// section; and what `bytes` throws. A stream whose exceptions mask holds badbit passes these
// on; otherwise the stream goes bad. `bytes` must outlive it.
class ChunkedBody : public std::istream {
  public:
    explicit ChunkedBody(ReplyBytes& bytes);
    ~ChunkedBody() override;
    ChunkedBody(const ChunkedBody&) = delete;
    ChunkedBody& operator=(const ChunkedBody&) = delete;

  private:
    class Buffer : public std::streambuf {
      public:
        explicit Buffer(ReplyBytes& bytes) : bytes_(bytes) {}

      protected:
        int_type underflow() override;

      private:
        // The next byte of the size line, a line break or the trailer section.
        int next();
        // Reads the size line of the next chunk: its size, 0 for the last chunk.
        std::streamsize readSize();
        // Reads the line break after a chunk's data.
        void readDataEnd();
        // Reads the trailer section to its empty line.
        void readTrailers();
        // Throws CutReplyException with `what`, the bytes read so far added.
        [[noreturn]] void fail(const char* what) const;

        ReplyBytes& bytes_;
        // Data bytes left of the present chunk.
        std::streamsize left_ = 0;
        // Whether a chunk's data was read (a line break is then due before the next size).
        bool inChunk_ = false;
        bool ended_ = false;
        std::uint64_t delivered_ = 0;
        char buffer_[8192];
    };

    Buffer buffer_;
};

}  // namespace Qmsy::Outbound::detail
