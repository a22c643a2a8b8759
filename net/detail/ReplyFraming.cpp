/*
 * Judges a reply's framing and reads chunked bodies. hasBody and isInterim sort replies by status;
 * requireReadableFraming refuses Transfer-Encoding and Content-Length fields that tell no clear
 * end, using the local helpers that split, trim and check field values. ChunkedBody reads through
 * its Buffer, whose underflow pulls bytes from ReplyBytes and walks the size line, the data, the
 * line break and, after the zero-size chunk, the trailer section, keeping its place in left_,
 * inChunk_ and ended_ from one call to the next.
 */
#include "net/detail/ReplyFraming.h"

#include <Poco/Exception.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/NetException.h>
#include <Poco/String.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "net/CutReplyException.h"

namespace Qmsy::Outbound::detail {

namespace {

// The most decimal digits of a Content-Length a 64-bit count holds whatever they are.
constexpr std::size_t MAX_LENGTH_DIGITS = 18;
// The most characters of a refused field value the failure quotes.
constexpr std::size_t QUOTED_VALUE = 24;

// Space and tab only: the blanks allowed around field values and after a chunk size.
bool isBlank(int c) {
    return c == ' ' || c == '\t';
}

bool isHexDigit(int c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Example: "  12\t" gives "12"; a text of blanks alone leaves first at its end and last at its
// start, so the result is empty.
std::string trimmed(const std::string& text) {
    const auto first = std::find_if_not(text.begin(), text.end(), isBlank);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), isBlank).base();
    return first < last ? std::string(first, last) : std::string();
}

// `value` quoted for a failure, shortened.
std::string quotedValue(const std::string& value) {
    // Example: a value of 30 characters is quoted as its first 24 followed by "...".
    return "\"" + value.substr(0, QUOTED_VALUE) + (value.size() > QUOTED_VALUE ? "..." : "") + "\"";
}

// The values of every field `name` of `response`, in the order the reply gave them.
std::vector<std::string> valuesOf(const Poco::Net::HTTPResponse& response,
                                  const std::string& name) {
    std::vector<std::string> values;
    // Starts at the first field that find returns and stops at the first field of another name,
    // compared without regard to case.
    for (auto field = response.find(name);
         field != response.end() && Poco::icompare(field->first, name) == 0; ++field) {
        values.push_back(field->second);
    }
    return values;
}

// The transfer codings of every Transfer-Encoding field, one list as the fields make it
// together, its empty elements left out.
std::vector<std::string> transferCodings(const Poco::Net::HTTPResponse& response) {
    std::vector<std::string> codings;
    for (const std::string& value : valuesOf(response, Poco::Net::HTTPMessage::TRANSFER_ENCODING)) {
        std::string::size_type start = 0;
        for (;;) {
            // When no comma is left, comma - start is very large and substr takes the rest of the
            // value; "gzip, , chunked" thus gives "gzip" and "chunked".
            const std::string::size_type comma = value.find(',', start);
            const std::string coding = trimmed(value.substr(start, comma - start));
            if (!coding.empty()) {
                codings.push_back(coding);
            }
            if (comma == std::string::npos) {
                break;
            }
            start = comma + 1;
        }
    }
    return codings;
}

bool isLength(const std::string& value) {
    const std::string digits = trimmed(value);
    // Leading zeros count among the 18 digits. Examples: " 42 " and "0042" pass; "+42", "4 2",
    // "0x2A" and "" do not.
    return !digits.empty() && digits.size() <= MAX_LENGTH_DIGITS &&
           std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The number of a Content-Length that isLength accepts.
std::uint64_t lengthOf(const std::string& value) {
    // Never overflows: the 18 digits at most that isLength lets through stay below 2^64.
    return std::strtoull(trimmed(value).c_str(), nullptr, 10);
}

}  // namespace

bool hasBody(const Poco::Net::HTTPResponse& response, bool bodyExpected) {
    const Poco::Net::HTTPResponse::HTTPStatus status = response.getStatus();
    // Example: 204, 304 and any 1xx give false even when a body is expected; 200 with bodyExpected
    // false (a HEAD request) also gives false.
    return bodyExpected && status >= Poco::Net::HTTPResponse::HTTP_OK &&
           status != Poco::Net::HTTPResponse::HTTP_NO_CONTENT &&
           status != Poco::Net::HTTPResponse::HTTP_NOT_MODIFIED;
}

bool isInterim(int status) {
    // Example: 100 and 103 are interim; 101 is not, since it ends the exchange; 200 is final.
    return status >= 100 && status < 200 && status != 101;
}

void requireReadableFraming(const Poco::Net::HTTPResponse& response) {
    // A Transfer-Encoding field decides the framing, whatever else the head says.
    if (response.has(Poco::Net::HTTPMessage::TRANSFER_ENCODING)) {
        const std::vector<std::string> codings = transferCodings(response);
        // Example: "gzip, chunked" gives two codings and is refused, quoted as "gzip, chunked"; a
        // field holding only commas or blanks gives none and is refused too.
        if (codings.size() != 1 ||
            Poco::icompare(codings.front(), Poco::Net::HTTPMessage::CHUNKED_TRANSFER_ENCODING) !=
                0) {
            std::string all;
            for (const std::string& coding : codings) {
                all += (all.empty() ? "" : ", ") + coding;
            }
            throw CutReplyException("the reply's Transfer-Encoding " + quotedValue(all) +
                                    " is not chunked alone");
        }
        // The chunks tell the end, whatever a Content-Length says.
        return;
    }
    const std::vector<std::string> lengths =
        valuesOf(response, Poco::Net::HTTPMessage::CONTENT_LENGTH);
    // Every value is compared by its number with the first, so "10" and "010" agree; a reply with
    // no Content-Length passes untouched.
    for (const std::string& value : lengths) {
        if (!isLength(value)) {
            throw CutReplyException("the reply's Content-Length " + quotedValue(value) +
                                    " is no length");
        }
        if (lengthOf(value) != lengthOf(lengths.front())) {
            throw CutReplyException("the reply's Content-Length fields " +
                                    quotedValue(lengths.front()) + " and " + quotedValue(value) +
                                    " differ");
        }
    }
}

ChunkedBody::ChunkedBody(ReplyBytes& bytes) : std::istream(nullptr), buffer_(bytes) {
    // The buffer member is not yet built when the base stream is, so the stream starts with none;
    // rdbuf then sets it and clears the badbit a null buffer leaves.
    rdbuf(&buffer_);
}

ChunkedBody::~ChunkedBody() = default;

ChunkedBody::Buffer::int_type ChunkedBody::Buffer::underflow() {
    if (gptr() < egptr()) {
        return traits_type::to_int_type(*gptr());
    }
    if (ended_) {
        return traits_type::eof();
    }
    // Example "5\r\nhello\r\n0\r\n\r\n": the first call reads size 5 and delivers "hello"; the
    // next reads the line break, then size 0, then the trailers, and reports the end, as every
    // later call does without reading.
    if (left_ == 0) {
        if (inChunk_) {
            readDataEnd();
        }
        left_ = readSize();
        if (left_ == 0) {
            readTrailers();
            ended_ = true;
            return traits_type::eof();
        }
        inChunk_ = true;
    }
    // Never more than what is left of the chunk, so its line break stays unread for readDataEnd.
    const int read = bytes_.readBytes(
        buffer_, std::min<std::streamsize>(left_, static_cast<std::streamsize>(sizeof buffer_)));
    if (read <= 0) {
        fail("the connection ended inside the reply's chunked body");
    }
    left_ -= read;
    delivered_ += static_cast<std::uint64_t>(read);
    setg(buffer_, buffer_, buffer_ + read);
    return traits_type::to_int_type(buffer_[0]);
}

int ChunkedBody::Buffer::next(std::size_t& used, std::size_t limit, const char* what) {
    // The byte is counted before it is read, so the byte after limit throws
    // Poco::DataFormatException rather than being read.
    if (++used > limit) {
        throw Poco::DataFormatException(std::string(what) + " of the reply is longer than " +
                                        std::to_string(limit) + " bytes");
    }
    const int c = bytes_.nextByte();
    if (c < 0) {
        fail("the connection ended inside the reply's chunked body");
    }
    return c;
}

std::streamsize ChunkedBody::Buffer::readSize() {
    const char* const line = "a chunk's size line";
    std::size_t used = 0;
    int c = next(used, MAX_CHUNK_SIZE_LINE_BYTES, line);
    bool digits = false;
    // Leading zeros are not counted among the 8 significant digits: "000000000A" is size 10, and
    // "0" alone is the last chunk.
    while (c == '0') {
        digits = true;
        c = next(used, MAX_CHUNK_SIZE_LINE_BYTES, line);
    }
    std::string significant;
    while (isHexDigit(c)) {
        // A ninth significant digit fails at once, so the largest size is FFFFFFFF and strtoull
        // cannot overflow.
        if (significant.size() == MAX_CHUNK_SIZE_DIGITS) {
            fail("a chunk size of the reply is more than 8 hexadecimal digits");
        }
        significant += static_cast<char>(c);
        digits = true;
        c = next(used, MAX_CHUNK_SIZE_LINE_BYTES, line);
    }
    while (isBlank(c)) {
        c = next(used, MAX_CHUNK_SIZE_LINE_BYTES, line);
    }
    if (c == ';') {
        // Extensions, which say nothing the client uses.
        while (c != '\n') {
            c = next(used, MAX_CHUNK_SIZE_LINE_BYTES, line);
        }
    } else if (c == '\r') {
        c = next(used, MAX_CHUNK_SIZE_LINE_BYTES, line);
    }
    // A line without any digit ("\r\n" or ";x\r\n") or with another byte after the digits and
    // blanks is refused.
    if (!digits || c != '\n') {
        fail("a chunk size of the reply is no hexadecimal number");
    }
    return significant.empty()
               ? 0
               : static_cast<std::streamsize>(std::strtoull(significant.c_str(), nullptr, 16));
}

void ChunkedBody::Buffer::readDataEnd() {
    const char* const end = "the line break after a chunk";
    std::size_t used = 0;
    // A limit of 2 admits CR LF or a bare LF; with size 5 and data "hello!", the "!" fails here.
    int c = next(used, 2, end);
    if (c == '\r') {
        c = next(used, 2, end);
    }
    if (c != '\n') {
        fail("a chunk of the reply runs on past its size");
    }
}

void ChunkedBody::Buffer::readTrailers() {
    const char* const trailers = "the trailer section";
    // One count spans every trailer line, so MAX_TRAILER_BYTES limits the whole section, not each
    // line.
    std::size_t used = 0;
    for (;;) {
        int c = next(used, MAX_TRAILER_BYTES, trailers);
        if (c == '\r') {
            c = next(used, MAX_TRAILER_BYTES, trailers);
        }
        // Only an empty line (CR LF or LF alone) ends the section; any other line is read through
        // to its LF and passed over.
        if (c == '\n') {
            return;
        }
        while (c != '\n') {
            c = next(used, MAX_TRAILER_BYTES, trailers);
        }
    }
}

void ChunkedBody::Buffer::fail(const char* what) const {
    // The count covers chunk data delivered to the reader only, not the framing bytes.
    throw CutReplyException(std::string(what) + ", after " + std::to_string(delivered_) + " bytes");
}

}  // namespace Qmsy::Outbound::detail
