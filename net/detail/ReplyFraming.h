// Where the body of a reply ends: its Content-Length, or its chunks read to their end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <streambuf>

namespace Poco::Net {
class HTTPResponse;
}

namespace Qmsy::Outbound::detail {

// The most bytes of a chunk's size line, its extensions and line break included.
inline constexpr std::size_t MAX_CHUNK_SIZE_LINE_BYTES = 4096;
// The most bytes of the trailer section after the last chunk, its empty line included.
inline constexpr std::size_t MAX_TRAILER_BYTES = 64 * 1024;
// The most significant hexadecimal digits of a chunk size: a chunk under 4 GiB.
inline constexpr std::size_t MAX_CHUNK_SIZE_DIGITS = 8;

// The bytes of a connection, in the order they came, as its owner buffers them.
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

// Whether `status` is an interim reply that a final one follows on the same connection (1xx
// but 101 Switching Protocols, which ends the exchange).
bool isInterim(int status);

// Throws CutReplyException when the body of `response` has a framing that tells no end: a
// Transfer-Encoding other than "chunked" alone (in any case of letters; "gzip, chunked", or an
// "identity" field before a "chunked" one), or, without one, a Content-Length that is not
// decimal digits, or more than a 64-bit count holds (a sign, letters, blanks inside, empty),
// or Content-Length fields whose numbers differ.
void requireReadableFraming(const Poco::Net::HTTPResponse& response);

// A chunked body (HTTP/1.1 chunked transfer coding) as a stream of the data of its chunks,
// read from `bytes` up to its last chunk and through the trailer section after it, so that the
// connection is left at the start of the next reply. Reading it throws, from the stream's
// buffer, CutReplyException for a chunk size that is not 1 to 8 hexadecimal digits once its
// leading zeros are left out (blanks and extensions after ";" may follow them), for chunk data
// not followed by its line break (CR LF, or LF), and for the connection's end before the empty
// line that ends the trailer section; Poco::DataFormatException for a size line longer than
// MAX_CHUNK_SIZE_LINE_BYTES and a trailer section longer than MAX_TRAILER_BYTES; and what
// `bytes` throws. Bytes 0x80 to 0xFF in extensions and trailer fields are text like any other.
// A stream whose exceptions mask holds badbit passes these on; otherwise the stream goes bad.
// `bytes` must outlive it.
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
        // The next byte of the size line, a line break or the trailer section, counted against
        // `limit` bytes of that part of the framing, which `what` names.
        int next(std::size_t& used, std::size_t limit, const char* what);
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
