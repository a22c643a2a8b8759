#include "net/detail/ReplyFraming.h"

#include <Poco/Net/HTTPResponse.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

#include "net/CutReplyException.h"

namespace Qmsy::Outbound::detail {

namespace {

// The most hexadecimal digits of a chunk size: a chunk under 4 GiB.
constexpr std::size_t MAX_SIZE_DIGITS = 8;
// The most decimal digits of a Content-Length a 64-bit count holds whatever they are.
constexpr std::size_t MAX_LENGTH_DIGITS = 18;
// The most characters of a refused Content-Length the failure quotes.
constexpr std::size_t QUOTED_LENGTH = 24;

bool isBlank(int c) {
    return c == ' ' || c == '\t';
}

}  // namespace

bool hasBody(const Poco::Net::HTTPResponse& response, bool bodyExpected) {
    const Poco::Net::HTTPResponse::HTTPStatus status = response.getStatus();
    return bodyExpected && status >= Poco::Net::HTTPResponse::HTTP_OK &&
           status != Poco::Net::HTTPResponse::HTTP_NO_CONTENT &&
           status != Poco::Net::HTTPResponse::HTTP_NOT_MODIFIED;
}

void requireReadableLength(const Poco::Net::HTTPResponse& response) {
    if (response.getChunkedTransferEncoding() || !response.hasContentLength()) {
        return;
    }
    const std::string& value = response.get(Poco::Net::HTTPMessage::CONTENT_LENGTH);
    const auto first = std::find_if_not(value.begin(), value.end(), isBlank);
    const auto last = std::find_if_not(value.rbegin(), value.rend(), isBlank).base();
    const bool digits = first < last &&
                        last - first <= static_cast<std::ptrdiff_t>(MAX_LENGTH_DIGITS) &&
                        std::all_of(first, last, [](char c) { return c >= '0' && c <= '9'; });
    if (!digits) {
        throw CutReplyException("the reply's Content-Length \"" + value.substr(0, QUOTED_LENGTH) +
                                (value.size() > QUOTED_LENGTH ? "..." : "") + "\" is no length");
    }
}

ChunkedBody::ChunkedBody(ReplyBytes& bytes) : std::istream(nullptr), buffer_(bytes) {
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

int ChunkedBody::Buffer::next() {
    const int c = bytes_.nextByte();
    if (c < 0) {
        fail("the connection ended inside the reply's chunked body");
    }
    return c;
}

std::streamsize ChunkedBody::Buffer::readSize() {
    std::string digits;
    int c = next();
    while (std::isxdigit(c) != 0) {
        if (digits.size() == MAX_SIZE_DIGITS) {
            fail("a chunk size of the reply is more than 8 hexadecimal digits");
        }
        digits += static_cast<char>(c);
        c = next();
    }
    while (isBlank(c)) {
        c = next();
    }
    if (c == ';') {
        // Extensions, which say nothing the client uses.
        while (c != '\n') {
            c = next();
        }
    } else if (c == '\r') {
        c = next();
    }
    if (digits.empty() || c != '\n') {
        fail("a chunk size of the reply is no hexadecimal number");
    }
    return static_cast<std::streamsize>(std::strtoull(digits.c_str(), nullptr, 16));
}

void ChunkedBody::Buffer::readDataEnd() {
    int c = next();
    if (c == '\r') {
        c = next();
    }
    if (c != '\n') {
        fail("a chunk of the reply runs on past its size");
    }
}

void ChunkedBody::Buffer::readTrailers() {
    for (;;) {
        int c = next();
        if (c == '\r') {
            c = next();
        }
        if (c == '\n') {
            return;
        }
        while (c != '\n') {
            c = next();
        }
    }
}

void ChunkedBody::Buffer::fail(const char* what) const {
    throw CutReplyException(std::string(what) + ", after " + std::to_string(delivered_) + " bytes");
}

}  // namespace Qmsy::Outbound::detail
