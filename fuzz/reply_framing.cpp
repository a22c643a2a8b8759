// Fuzz target: a peer's reply read by the exchange of the outbound-connection layer, over a real
// connection on 127.0.0.1 and a Connection. The input's first byte chooses, by its
// bits, how the peer ends its connection (1: a reset, else a close after writing), the request
// (2: HEAD, whose reply has no body; else POST), the cap of the body (4: a small one that an
// input passes easily; else the clients' own) and what the other bytes are (8: a body, which the
// peer frames as a whole reply, in chunks for 64, else with a Content-Length; else the peer's
// bytes as they are: heads, framing, body and whatever follows). A second exchange on the same
// connection must then get its own reply, never a byte of the first one. Seeds start with a
// printable byte ('0' a close, '1' a reset, '2' HEAD, '4' the small cap, '8' a framed body, 'H'
// one in chunks).
//
// What must hold:
// - no exchange waits for its deadline: the peer always ends its connection, so a
//   Poco::TimeoutException is a fault;
// - a body handed back is whole by its reply's framing: none for HEAD, 1xx, 204 and 304; with
//   a Content-Length, exactly that many bytes, as the peer wrote them right after a head (its
//   empty line); with a
//   Transfer-Encoding, chunked alone, and the data of chunks that the peer wrote after a head,
//   read through their trailer section; else every byte after a head up to the clean close;
//   never more than the cap; and the status is final (1xx only as 101) and one the HTTP
//   library's status type holds (100 to 511: reading another is undefined);
// - a reply the exchange refuses as cut, or as over the cap, drops the connection, and a reply
//   over the cap announces a Content-Length above it or needs more bytes than the smaller of the
//   cap and a chunk's size line may take;
// - a whole reply the peer framed and closed cleanly is handed back with its body, or refused
//   as over the cap when its body is;
// - the second exchange makes a new connection, since the peer ended the first one (and a
//   connection that holds anything is never reused), and reads the peer's whole reply there
//   (status 200 and a body no input can forge);
// - whatever the exchanges throw for a peer's bytes is a Poco::Exception; anything else escapes
//   and ends the run.
//
// The peer is this thread: the client's connection is accepted and answered in the exchange's
// `sent` step, before the client reads. The peer writes without waiting (the input fits in the
// sockets' buffers, fuzz/corpus/reply_framing.options), and its own waits are bounded by a
// safety net far beyond what a loopback connection takes.
#include <Poco/Exception.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/StreamSocket.h>
#include <Poco/SharedPtr.h>
#include <Poco/String.h>
#include <Poco/StringTokenizer.h>
#include <Poco/Timespan.h>
#include <Poco/URI.h>

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "net/Connection.h"
#include "net/CutReplyException.h"
#include "net/Exchange.h"
#include "net/ReplyReader.h"
#include "net/detail/ReplyFraming.h"

namespace {

using Poco::Net::HTTPRequest;
using Poco::Net::HTTPResponse;
using Poco::Net::StreamSocket;
using Qmsy::Outbound::Connection;

// Bits of an input's first byte.
constexpr std::uint8_t RESET_BIT = 1;
constexpr std::uint8_t HEAD_BIT = 2;
constexpr std::uint8_t SMALL_CAP_BIT = 4;
constexpr std::uint8_t FRAMED_BIT = 8;
constexpr std::uint8_t CHUNKED_BIT = 64;

// The small cap of a body, in bytes.
constexpr std::size_t SMALL_CAP = 1000;
// The time-out of the client's session, in seconds: only a fault reaches it.
constexpr int SESSION_SECONDS = 4;
// The longest the peer waits for the client's connection or request, in seconds.
constexpr int PEER_SECONDS = 10;
// The peer's send buffer, in bytes: more than any input.
constexpr int PEER_SEND_BUFFER = 1 << 20;

[[noreturn]] void fault(const std::string& what) {
    std::fprintf(stderr, "reply_framing: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

void check(bool holds, const std::string& what) {
    if (!holds) {
        fault(what);
    }
}

Poco::Net::ServerSocket& listener() {
    static Poco::Net::ServerSocket socket(Poco::Net::SocketAddress("127.0.0.1", 0));
    return socket;
}

// A body no input can forge: a number drawn once per run, and a count of the replies.
std::string nextMarker() {
    static const std::uint64_t run =
        std::random_device{}() * 4294967296ull + std::random_device{}();
    static std::uint64_t count = 0;
    return "own reply " + std::to_string(run) + "." + std::to_string(++count);
}

// The peer's side of the client's newest connection, accepted when one waits (within `wait`),
// with the head of its request read whole (the requests carry no body).
std::optional<StreamSocket> acceptRequest(const Poco::Timespan& wait) {
    if (!listener().poll(wait, Poco::Net::Socket::SELECT_READ)) {
        return std::nullopt;
    }
    StreamSocket connection = listener().acceptConnection();
    connection.setReceiveTimeout(Poco::Timespan(PEER_SECONDS, 0));
    connection.setSendBufferSize(PEER_SEND_BUFFER);
    std::string request;
    while (request.find("\r\n\r\n") == std::string::npos) {
        char buffer[1024];
        int received = 0;
        try {
            received = connection.receiveBytes(buffer, sizeof buffer);
        } catch (const Poco::TimeoutException&) {
            fault("the client's request did not come");
        }
        check(received > 0, "the request ended before its head did");
        request.append(buffer, static_cast<std::size_t>(received));
    }
    return connection;
}

// Writes what the socket's buffer takes of `bytes` at once; returns that part.
std::string writeWithoutWaiting(StreamSocket& connection, const std::string& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t sent = ::send(connection.impl()->sockfd(), bytes.data() + written,
                                    bytes.size() - written, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent <= 0) {
            break;
        }
        written += static_cast<std::size_t>(sent);
    }
    return bytes.substr(0, written);
}

// Ends the peer's side of `connection`: a reset, or a close once the bytes written are sent.
// The request was read whole, so a close is a clean one.
void endConnection(StreamSocket& connection, bool reset) {
    if (reset) {
        connection.setLinger(true, 0);
    } else {
        connection.shutdownSend();
    }
    connection.close();
}

bool isHexDigit(int c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hexValue(int c) {
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

// The positions of `bytes` where a head may end, so where a body may start: after an empty
// line (a line feed alone, or a carriage return and a line feed).
std::vector<std::size_t> bodyStarts(const std::string& bytes) {
    std::vector<std::size_t> starts;
    std::size_t line = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\n') {
            continue;
        }
        const std::size_t length = i + 1 - line;
        if (length == 1 || (length == 2 && bytes[line] == '\r')) {
            starts.push_back(i + 1);
        }
        line = i + 1;
    }
    return starts;
}

// Reads a chunked body from `bytes`, independently of the client's reader, with its rules:
// sizes of leading zeros and at most 8 more hexadecimal digits, blanks, extensions after ";"
// up to the line feed; CR LF or LF after a chunk's data; trailer lines up to an empty one.
class ChunkedReading {
  public:
    explicit ChunkedReading(const std::string& bytes) : bytes_(bytes) {}

    // Whether the chunked body that starts at `at` ends within the bytes, its trailer section
    // included, and its data is `body`.
    bool gives(std::size_t at, const std::string& body) {
        next_ = at;
        std::size_t matched = 0;
        for (;;) {
            std::uint64_t size = 0;
            if (!readSize(size)) {
                return false;
            }
            if (size == 0) {
                break;
            }
            if (bytes_.size() - next_ < size || body.size() - matched < size ||
                bytes_.compare(next_, size, body, matched, size) != 0) {
                return false;
            }
            next_ += size;
            matched += size;
            int c = 0;
            if (!nextByte(c) || (c == '\r' && !nextByte(c)) || c != '\n') {
                return false;
            }
        }
        return matched == body.size() && readTrailers();
    }

  private:
    bool nextByte(int& c) {
        if (next_ >= bytes_.size()) {
            return false;
        }
        c = static_cast<unsigned char>(bytes_[next_++]);
        return true;
    }

    bool readSize(std::uint64_t& size) {
        int c = 0;
        bool digits = false;
        if (!nextByte(c)) {
            return false;
        }
        for (; c == '0'; digits = true) {
            if (!nextByte(c)) {
                return false;
            }
        }
        for (int significant = 0; isHexDigit(c); ++significant, digits = true) {
            if (significant == 8) {
                return false;
            }
            size = size * 16 + static_cast<std::uint64_t>(hexValue(c));
            if (!nextByte(c)) {
                return false;
            }
        }
        while (c == ' ' || c == '\t') {
            if (!nextByte(c)) {
                return false;
            }
        }
        if (c == ';') {
            while (c != '\n') {
                if (!nextByte(c)) {
                    return false;
                }
            }
        } else if (c == '\r' && !nextByte(c)) {
            return false;
        }
        return digits && c == '\n';
    }

    bool readTrailers() {
        for (;;) {
            int c = 0;
            if (!nextByte(c) || (c == '\r' && !nextByte(c))) {
                return false;
            }
            if (c == '\n') {
                return true;
            }
            while (c != '\n') {
                if (!nextByte(c)) {
                    return false;
                }
            }
        }
    }

    const std::string& bytes_;
    std::size_t next_ = 0;
};

// The values of every field `name` of `response`, blanks around them left out.
std::vector<std::string> fieldValues(const HTTPResponse& response, const std::string& name) {
    std::vector<std::string> values;
    for (const auto& field : response) {
        if (Poco::icompare(field.first, name) == 0) {
            values.push_back(Poco::trim(field.second));
        }
    }
    return values;
}

// Whether the Transfer-Encoding fields of `response`, read as one list, name chunked alone.
bool isChunkedAlone(const HTTPResponse& response) {
    std::string list;
    for (const std::string& value : fieldValues(response, HTTPResponse::TRANSFER_ENCODING)) {
        list += "," + value;
    }
    const Poco::StringTokenizer codings(
        list, ",", Poco::StringTokenizer::TOK_IGNORE_EMPTY | Poco::StringTokenizer::TOK_TRIM);
    return codings.count() == 1 &&
           Poco::icompare(codings[0], HTTPResponse::CHUNKED_TRANSFER_ENCODING) == 0;
}

// The length the Content-Length fields of `response` agree on, when every one is a decimal
// number of at most 18 digits and all their numbers are one; -1 otherwise.
long long agreedLength(const HTTPResponse& response) {
    const std::vector<std::string> values = fieldValues(response, HTTPResponse::CONTENT_LENGTH);
    long long agreed = -1;
    for (const std::string& value : values) {
        if (value.empty() || value.size() > 18 ||
            value.find_first_not_of("0123456789") != std::string::npos) {
            return -1;
        }
        const long long length = std::stoll(value);
        if (agreed >= 0 && length != agreed) {
            return -1;
        }
        agreed = length;
    }
    return agreed;
}

// Checks that `body`, handed back with `response` to a request (HEAD when `head`) under `cap`,
// is whole by the reply's framing in what the peer wrote, `written`, before it ended its
// connection (`reset`).
void checkWhole(const std::string& written, bool reset, bool head, std::size_t cap,
                const HTTPResponse& response, const std::string& body) {
    const int status = response.getStatus();
    check(status >= 100 && status <= 511,
          "a status " + std::to_string(status) + " the library does not hold was handed back");
    check(status >= 200 || status == 101,
          "an interim reply " + std::to_string(status) + " was handed back");
    if (head || status < 200 || status == 204 || status == 304) {
        check(body.empty(), "a reply without a body was handed back with one");
        return;
    }
    check(body.size() <= cap, "a body over the cap was handed back");
    const std::vector<std::size_t> starts = bodyStarts(written);
    if (response.has(HTTPResponse::TRANSFER_ENCODING)) {
        check(isChunkedAlone(response), "a body of a coding other than chunked was handed back");
        ChunkedReading chunks(written);
        check(std::any_of(starts.begin(), starts.end(),
                          [&](std::size_t at) { return chunks.gives(at, body); }),
              "a chunked body was handed back that no whole chunked body written gives");
    } else if (response.has(HTTPResponse::CONTENT_LENGTH)) {
        check(static_cast<long long>(body.size()) == agreedLength(response),
              "a body of another length than its Content-Length fields agree on was handed "
              "back");
        check(std::any_of(
                  starts.begin(), starts.end(),
                  [&](std::size_t at) { return written.compare(at, body.size(), body) == 0; }),
              "a body of a Content-Length was handed back that was not written after a head");
    } else {
        check(!reset, "a body ended by the connection's reset was handed back");
        check(body.size() <= written.size() &&
                  std::binary_search(starts.begin(), starts.end(), written.size() - body.size()) &&
                  written.compare(written.size() - body.size(), body.size(), body) == 0,
              "a body ended by the connection's close was handed back that is not all the "
              "bytes after a head");
    }
}

HTTPRequest requestOf(bool head) {
    HTTPRequest request(head ? HTTPRequest::HTTP_HEAD : HTTPRequest::HTTP_POST, "/",
                        HTTPRequest::HTTP_1_1);
    if (!head) {
        request.setContentLength(0);
    }
    return request;
}

// A whole reply with `data` as its body: with a Content-Length, or in chunks whose sizes the
// data's own bytes choose (1 to 256 bytes each), their size lines written in several ways (small
// or capital letters, leading zeros, an extension, a bare line feed), with a trailer field after
// an odd count of bytes.
std::string framedReply(const std::string& data, bool chunked) {
    if (!chunked) {
        return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(data.size()) + "\r\n\r\n" +
               data;
    }
    std::string reply = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (std::size_t at = 0; at < data.size();) {
        const std::size_t size =
            std::min<std::size_t>(1 + static_cast<unsigned char>(data[at]), data.size() - at);
        const char* const forms[] = {"%zx\r\n", "%zX\r\n", "000%zx\r\n", "%zx;name=value\r\n",
                                     "%zx\n"};
        char line[32];
        std::snprintf(line, sizeof line, forms[size % 5], size);
        reply += line + data.substr(at, size) + (size % 3 == 0 ? "\n" : "\r\n");
        at += size;
    }
    return reply + (data.size() % 2 == 0 ? "0\r\n\r\n" : "0\r\nX-Trailer: 1\r\n\r\n");
}

// An input: its first byte's choices and the peer's bytes.
struct Input {
    bool reset = false;
    bool head = false;
    std::size_t cap = Qmsy::Outbound::MAX_REPLY_BYTES;
    // The body, when the peer's bytes are a body that a whole reply carries.
    std::optional<std::string> framed;
    std::string peerBytes;
};

Input readInput(const uint8_t* data, size_t size) {
    Input input;
    input.reset = (data[0] & RESET_BIT) != 0;
    input.head = (data[0] & HEAD_BIT) != 0;
    if ((data[0] & SMALL_CAP_BIT) != 0) {
        input.cap = SMALL_CAP;
    }
    input.peerBytes.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    if ((data[0] & FRAMED_BIT) != 0) {
        input.framed = input.peerBytes;
        input.peerBytes = framedReply(input.peerBytes, (data[0] & CHUNKED_BIT) != 0);
    }
    return input;
}

// The first exchange on `connection`, a new one: the peer's bytes as the reply.
void readPeerBytes(Connection& connection, const Input& input) {
    std::string written;
    Qmsy::Outbound::ExchangeSteps steps;
    steps.maxReplyBytes = input.cap;
    steps.sent = [&](bool whole) {
        check(whole, "a request did not go out whole on a new connection");
        std::optional<StreamSocket> peer = acceptRequest(Poco::Timespan(PEER_SECONDS, 0));
        check(peer.has_value(), "the client's connection did not come");
        written = writeWithoutWaiting(*peer, input.peerBytes);
        endConnection(*peer, input.reset);
    };
    HTTPRequest request = requestOf(input.head);
    HTTPResponse response;
    const Qmsy::Outbound::Exchanged exchanged =
        Qmsy::Outbound::exchange(connection, request, "", response, steps);
    std::optional<std::string> body;
    bool overCap = false;
    try {
        exchanged.rethrow();
        body = exchanged.body;
    } catch (const Poco::TimeoutException& e) {
        fault("the first exchange waited for its deadline: " + e.displayText());
    } catch (const Poco::DataFormatException& e) {
        check(!connection.connected(), "a reply over the cap left its connection open");
        const long long announced = response.getStatus() >= 200 && !input.head &&
                                            !response.has(HTTPResponse::TRANSFER_ENCODING)
                                        ? agreedLength(response)
                                        : -1;
        check(announced > static_cast<long long>(input.cap) ||
                  written.size() >
                      std::min(input.cap, Qmsy::Outbound::detail::MAX_CHUNK_SIZE_LINE_BYTES),
              "a reply of " + std::to_string(written.size()) +
                  " bytes was over the cap: " + e.displayText());
        overCap = true;
    } catch (const Qmsy::Outbound::CutReplyException&) {
        check(!connection.connected(), "a cut reply left its connection open");
    } catch (const Poco::Exception& e) {
        // Another refusal of the peer's bytes.
        check(!connection.connected(), "a refused reply left its connection open");
        check(!input.framed || input.reset, "a whole reply was refused: " + e.displayText());
    }
    check(exchanged.answered() == body.has_value(),
          "an exchange told answered without its reply, or the other way round");
    // A reset may drop bytes the peer's socket still held.
    if (input.framed && !input.reset) {
        const bool whole = input.head || input.framed->size() <= input.cap;
        check(whole ? body.has_value() : overCap,
              whole ? "a whole reply was not handed back"
                    : "a body over the cap was not refused as over the cap");
    }
    if (body) {
        checkWhole(written, input.reset, input.head, input.cap, response, *body);
        check(!input.framed || *body == (input.head ? "" : *input.framed),
              "a whole reply was handed back with another body");
    }
}

// The second exchange on `connection`, whose first connection the peer ended: it goes on a new
// connection, which the peer answers with a reply of its own.
void readOwnReply(Connection& connection) {
    const std::string marker = nextMarker();
    bool answered = false;
    Qmsy::Outbound::ExchangeSteps steps;
    steps.sent = [&](bool whole) {
        // The client connected before it wrote the request: its new connection waits already.
        std::optional<StreamSocket> peer = acceptRequest(Poco::Timespan(0));
        check(peer.has_value(), "the second exchange went on the connection the peer ended");
        check(whole, "a request did not go out whole on a new connection");
        const std::string reply =
            "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(marker.size()) + "\r\n\r\n" +
            marker;
        check(writeWithoutWaiting(*peer, reply).size() == reply.size(),
              "the peer's own reply did not fit its socket's buffer");
        endConnection(*peer, false);
        answered = true;
    };
    HTTPRequest request = requestOf(false);
    HTTPResponse response;
    const Qmsy::Outbound::Exchanged exchanged =
        Qmsy::Outbound::exchange(connection, request, "", response, steps);
    check(answered, "the second exchange did not reach the peer");
    check(exchanged.answered(),
          "the second exchange failed on its own whole reply: " + exchanged.failureText());
    check(response.getStatus() == HTTPResponse::HTTP_OK && exchanged.body == marker,
          "the second exchange handed back another reply than its own");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const Input input = readInput(data, size);
    const std::unique_ptr<Connection> connection = Connection::open(
        Poco::URI("http://127.0.0.1:" + std::to_string(listener().address().port()) + "/"),
        Qmsy::Outbound::Proxy{}, Poco::Timespan(SESSION_SECONDS, 0));
    readPeerBytes(*connection, input);
    readOwnReply(*connection);
    return 0;
}
