// Reading a reply body up to a size cap.
#pragma once

#include <cstddef>
#include <istream>
#include <string>

namespace Poco::Net {
class HTTPClientSession;
}

namespace Qmsy::Outbound {

// The most bytes of one reply a client reads unless it names its own cap (the groupware
// client reads this much of a body, or of a local program's whole output).
inline constexpr std::size_t MAX_REPLY_BYTES = 16 * 1024 * 1024;
// The most bytes a reply's heads (interim ones included) and the framing of its body (chunk
// size lines, line breaks, trailer fields) may take beyond its body's cap.
inline constexpr std::size_t MAX_FRAMING_BYTES = 1024 * 1024;

// The whole body from `in`, read in pieces of 8192 bytes. Throws Poco::DataFormatException
// when it holds more than `maxBytes`, or when the stream throws it (a reply past the limit of
// its session's watch, a chunk's size line or trailer section too long); `session` is then
// reset, so that its connection is not used again with the rest of that reply unread. Throws
// Poco::TimeoutException when the deadline of the exchange (ExchangeDeadline) cut the reply, or
// when a read of the connection timed out. A stream that fails (its connection reset, a TLS
// connection closed without TLS's closing alert, a chunked body that cannot be read) gives no body,
// whatever came before: `session` is reset and CutReplyException is thrown. Sets badbit in the
// exceptions mask of `in`.
std::string readReply(std::istream& in, Poco::Net::HTTPClientSession& session,
                      std::size_t maxBytes = MAX_REPLY_BYTES);

}  // namespace Qmsy::Outbound
