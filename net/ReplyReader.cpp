/*
 * Reads one HTTP reply from a detail::ReplyBytes source. readHead reads heads until a final one,
 * parses each with parseHead, and stores its framing in member flags. readBody then chooses sized,
 * chunked or to-the-end reading from those flags, so readHead must run first. Every byte read goes
 * through nextByte or readBytes, which count it and throw past limit_. readingCut wraps each read
 * so that connection failures other than deadlines and format errors become CutReplyException.
 */
#include "net/ReplyReader.h"

#include <Poco/Exception.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/MessageHeader.h>
#include <Poco/Net/NetException.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <sstream>

#include "net/CutReplyException.h"
#include "net/detail/HttpLibrary.h"

namespace Qmsy::Outbound {

namespace {

// The status with which a server closes a connection it kept alive and found idle too long.
constexpr int REQUEST_TIMEOUT = 408;
constexpr int SWITCHING_PROTOCOLS = 101;
constexpr std::size_t PIECE = 8192;

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Throws what a failure of the connection inside the reply is: the deadline, a bound and a
// failure of the reply already told pass; any other failure of the connection (a reset, TLS
// ended without its closing alert) is a reply cut, described by `where`.
template <class Read>
auto readingCut(const std::string& where, Read read) -> decltype(read()) {
    // The first matching handler wins, so the four rethrown Poco::Exception subclasses must stay
    // above the last handler, which turns every other failure into a cut reply.
    try {
        return read();
    } catch (const Poco::TimeoutException&) {
        throw;
    } catch (const Poco::DataFormatException&) {
        throw;
    } catch (const Poco::Net::NoMessageException&) {
        throw;
    } catch (const Poco::Net::MessageException&) {
        throw;
    } catch (const Poco::Exception& e) {
        throw CutReplyException("the connection failed " + where + ": " + e.displayText());
    }
}

}  // namespace

// Example: 503 is returned as is; 42 and 600 throw; a status above detail::LAST_HELD_STATUS but
// below 600 comes back as 500.
int heldStatus(int status) {
    if (status < 100 || status > 599) {
        throw Poco::Net::MessageException("the reply's status " + std::to_string(status) +
                                          " is no HTTP status");
    }
    return status > detail::LAST_HELD_STATUS
               ? static_cast<int>(Poco::Net::HTTPResponse::HTTP_INTERNAL_SERVER_ERROR)
               : status;
}

void requireWithinCap(std::uint64_t size, std::uint64_t maxBytes) {
    if (size > maxBytes) {
        throw Poco::DataFormatException("reply larger than " + std::to_string(maxBytes) + " bytes");
    }
}

// limit_ bounds every byte read, heads and chunk framing included, while maxBody_ alone bounds the
// body.
ReplyReader::ReplyReader(detail::ReplyBytes& bytes, bool bodyExpected, std::size_t maxBody,
                         bool reused)
    : bytes_(bytes),
      bodyExpected_(bodyExpected),
      maxBody_(maxBody),
      limit_(static_cast<std::uint64_t>(maxBody) + MAX_FRAMING_BYTES),
      reused_(reused) {}

int ReplyReader::nextByte() {
    const int c = bytes_.nextByte();
    if (c >= 0) {
        count(1);
    }
    return c;
}

int ReplyReader::readBytes(char* buffer, std::streamsize length) {
    const int read = bytes_.readBytes(buffer, length);
    if (read > 0) {
        count(static_cast<std::uint64_t>(read));
    }
    return read;
}

// counted_ adds up all heads and the body together. Example: maxBody 10 MiB gives limit_ 11 MiB,
// leaving 1 MiB for heads and framing beside a full body.
void ReplyReader::count(std::uint64_t bytes) {
    counted_ += bytes;
    requireWithinCap(counted_, limit_);
}

int ReplyReader::readHead(Poco::Net::HTTPResponse& response) {
    for (bool first = true;; first = false) {
        const std::string head =
            readingCut("before the reply's head ended", [&] { return readHeadBytes(); });
        const int status = parseHead(head, response);
        // Only on the first head of a reused connection is a 408 the server's closing of the idle
        // connection. begun_ is cleared to tell that no reply came. A later or fresh-connection
        // 408 is a final status.
        if (first && reused_ && status == REQUEST_TIMEOUT) {
            // The server gave up the idle connection before the request came: no reply.
            begun_ = false;
            throw Poco::Net::NoMessageException(
                "the server closed the kept-alive connection with " + std::to_string(status) +
                " before the request reached it");
        }
        // The interim head is dropped and the next one is read over it into the same response,
        // which parseHead clears each time.
        if (detail::isInterim(status)) {
            continue;
        }
        hasBody_ = detail::hasBody(response, bodyExpected_);
        if (hasBody_) {
            detail::requireReadableFraming(response);
            // Any Transfer-Encoding field makes the body read as chunks; Content-Length is then
            // not looked at.
            chunked_ = response.has(Poco::Net::HTTPMessage::TRANSFER_ENCODING);
            sized_ = !chunked_ && response.has(Poco::Net::HTTPMessage::CONTENT_LENGTH);
            if (sized_) {
                length_ = static_cast<std::uint64_t>(response.getContentLength64());
            }
        }
        // After 101 the connection speaks another protocol.
        keepsConnection_ = response.getKeepAlive() && status != SWITCHING_PROTOCOLS &&
                           (!hasBody_ || chunked_ || sized_);
        return status;
    }
}

std::string ReplyReader::readHeadBytes() {
    // Blank lines before a status line are passed over: a reply begins at its first byte after
    // them, and a connection that ends (or fails) before it carried none.
    int c = nextByte();
    while (c >= 0 && isSpace(static_cast<char>(c))) {
        c = nextByte();
    }
    // If an interim head already came, begun_ is true and an end here cuts the reply; with no byte
    // at all, no reply came.
    if (c < 0) {
        if (begun_) {
            throw CutReplyException("the connection ended between the reply's heads");
        }
        throw Poco::Net::NoMessageException();
    }
    begun_ = true;
    std::string head;
    std::size_t lineStart = 0;
    for (; c >= 0; c = nextByte()) {
        if (c == 0xFF) {
            throw CutReplyException("the reply's head holds a byte 0xFF");
        }
        if (head.size() == MAX_HEAD_BYTES) {
            throw Poco::DataFormatException("reply's head longer than " +
                                            std::to_string(MAX_HEAD_BYTES) + " bytes");
        }
        head += static_cast<char>(c);
        if (c != '\n') {
            continue;
        }
        const std::size_t line = head.size() - lineStart;
        if (lineStart > 0 && (line == 1 || (line == 2 && head[lineStart] == '\r'))) {
            return head;
        }
        lineStart = head.size();
    }
    throw CutReplyException("the connection ended before the reply's head did");
}

int ReplyReader::parseHead(const std::string& head, Poco::Net::HTTPResponse& response) {
    const std::string::size_type lineEnd = head.find('\n');
    std::string::size_type at = 0;
    // Takes at most `most` non-whitespace bytes and then needs whitespace there, so a longer token
    // throws. The LF at lineEnd counts as whitespace, so a token may end the line. Spaces and tabs
    // after the token are skipped.
    const auto token = [&](std::size_t most, const char* failure) {
        const std::string::size_type start = at;
        while (at < lineEnd && !isSpace(head[at]) && at - start < most) {
            ++at;
        }
        if (!isSpace(head[at])) {
            throw Poco::Net::MessageException(failure);
        }
        std::string text = head.substr(start, at - start);
        while (at < lineEnd && (head[at] == ' ' || head[at] == '\t')) {
            ++at;
        }
        return text;
    };
    const std::string version = token(detail::MAX_VERSION_LENGTH, "Invalid HTTP version string");
    const std::string statusText = token(detail::MAX_STATUS_LENGTH, "Invalid HTTP status code");
    std::string::size_type reasonEnd = lineEnd;
    // Example: HTTP/1.1 200 followed by CR LF leaves `at` on the CR, which is dropped here, so the
    // reason is empty.
    if (reasonEnd > at && head[reasonEnd - 1] == '\r') {
        --reasonEnd;
    }
    if (reasonEnd - std::min(at, reasonEnd) > detail::MAX_REASON_LENGTH) {
        throw Poco::Net::MessageException("HTTP reason string too long");
    }
    const std::string reason = head.substr(at, reasonEnd - std::min(at, reasonEnd));
    // A status shorter than detail::MAX_STATUS_LENGTH or holding a non-digit is refused here, so
    // std::stoi below cannot fail.
    const bool digits = statusText.size() == detail::MAX_STATUS_LENGTH &&
                        std::all_of(statusText.begin(), statusText.end(),
                                    [](char c) { return c >= '0' && c <= '9'; });
    if (!digits) {
        throw Poco::Net::MessageException("the reply's status \"" + statusText +
                                          "\" is no HTTP status");
    }
    const int status = std::stoi(statusText);
    const int held = heldStatus(status);

    response.clear();
    std::istringstream fields(head.substr(lineEnd + 1));
    response.Poco::Net::MessageHeader::read(fields);
    // The field reader ends at the first line that starts with CR or LF, which must be the
    // head's empty line.
    std::string rest;
    std::getline(fields, rest);
    // Text past the empty line, or a stop at a non-empty line, means the field reader met a line
    // it could not take.
    if (!(rest.empty() || rest == "\r") || fields.peek() != std::char_traits<char>::eof()) {
        throw Poco::Net::MessageException("the reply's head holds a line that is no field");
    }
    response.setVersion(version);
    // The response holds the held status while the caller gets the one sent, so a status replaced
    // by 500 still comes back as sent.
    response.setStatus(static_cast<Poco::Net::HTTPResponse::HTTPStatus>(held));
    response.setReason(reason);
    return status;
}

std::string ReplyReader::readBody() {
    if (!hasBody_) {
        return std::string();
    }
    if (chunked_) {
        return readChunks();
    }
    if (sized_) {
        return readSized(length_);
    }
    return readToTheEnd();
}

std::string ReplyReader::readSized(std::uint64_t length) {
    requireWithinCap(length, maxBody_);
    std::string body(static_cast<std::size_t>(length), '\0');
    std::size_t read = 0;
    while (read < body.size()) {
        const int n =
            readingCut("inside the reply's body, after " + std::to_string(read) + " bytes", [&] {
                return readBytes(&body[read],
                                 static_cast<std::streamsize>(std::min(body.size() - read, PIECE)));
            });
        if (n <= 0) {
            throw CutReplyException("the connection ended after " + std::to_string(read) +
                                    " of the " + std::to_string(length) +
                                    " bytes of the reply's body");
        }
        read += static_cast<std::size_t>(n);
    }
    return body;
}

std::string ReplyReader::readToTheEnd() {
    std::string body;
    char buffer[PIECE];
    for (;;) {
        const int n =
            readingCut("inside the reply's body, after " + std::to_string(body.size()) + " bytes",
                       [&] { return readBytes(buffer, sizeof buffer); });
        if (n <= 0) {
            return body;
        }
        body.append(buffer, static_cast<std::size_t>(n));
        // Checked after each append, so a body over the cap throws as soon as the piece that
        // crosses it arrives.
        requireWithinCap(body.size(), maxBody_);
    }
}

std::string ReplyReader::readChunks() {
    // ChunkedBody reads through this reader's own ReplyBytes side, so chunk size lines, line
    // breaks and trailers count against limit_.
    detail::ChunkedBody chunks(static_cast<detail::ReplyBytes&>(*this));
    // With badbit in the mask, an exception the source throws inside read is rethrown by the
    // stream instead of only setting badbit, so readingCut sees it.
    chunks.exceptions(std::ios::badbit);
    std::string body;
    char buffer[PIECE];
    for (;;) {
        const std::streamsize n = readingCut(
            "inside the reply's body, after " + std::to_string(body.size()) + " bytes", [&] {
                chunks.read(buffer, sizeof buffer);
                return chunks.gcount();
            });
        if (n <= 0) {
            return body;
        }
        body.append(buffer, static_cast<std::size_t>(n));
        requireWithinCap(body.size(), maxBody_);
    }
}

}  // namespace Qmsy::Outbound
