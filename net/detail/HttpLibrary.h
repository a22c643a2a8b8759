// What the outbound layer takes of the HTTP library (Poco 1.11.0, as Debian 12 carries it)
// beyond its documented contracts, in one place. tests/net/HttpLibraryTest.cpp holds each of
// these, and fails when a version of the library changes one.
//
// - A TLS socket attached over a TCP socket (SecureStreamSocket::attach) reads through that
//   socket and follows its blocking mode: while the TCP socket does not block, receiveBytes takes
//   in the TLS records that carry no application data (a session ticket, a key update) and
//   answers SecureStreamSocket::ERR_SSL_WANT_READ when no application data waits, 0 at TLS's
//   closing alert (somethingWaits).
// - Over TLS, a TCP end without TLS's closing alert makes receiveBytes throw
//   (Poco::Net::SSLException), never answer 0: a body that the connection's end delimits is whole
//   only after 0 (ReplyReader).
// - The status type of HTTPResponse holds the statuses 100 to 511 only (heldStatus).
// - MessageHeader::read reads header fields up to the first line that starts with CR or LF,
//   which it puts back (ReplyReader), and refuses (Poco::Net::MessageException) more than
//   MAX_FIELDS fields, a name longer than MAX_FIELD_NAME_LENGTH bytes and a value longer than
//   MAX_FIELD_VALUE_LENGTH bytes (a reply with such a head is refused).
// - HTTPResponse::read takes a status line whose version has at most MAX_VERSION_LENGTH
//   characters, whose status has MAX_STATUS_LENGTH and whose reason at most MAX_REASON_LENGTH;
//   ReplyReader reads the status line itself, to the same limits.
#pragma once

#include <cstddef>

namespace Poco::Net {
class StreamSocket;
}

namespace Qmsy::Outbound::detail {

// The library's limits of a head, as listed above.
inline constexpr int LAST_HELD_STATUS = 511;
inline constexpr std::size_t MAX_FIELDS = 100;
inline constexpr std::size_t MAX_FIELD_NAME_LENGTH = 256;
inline constexpr std::size_t MAX_FIELD_VALUE_LENGTH = 8192;
inline constexpr std::size_t MAX_VERSION_LENGTH = 8;
inline constexpr std::size_t MAX_STATUS_LENGTH = 3;
inline constexpr std::size_t MAX_REASON_LENGTH = 512;

// Whether anything waits to be read on the connection whose TCP socket is `tcp` and whose
// reading socket is `socket` (the same, or the TLS socket over it when `tls`), asked without
// waiting: bytes of any kind or the connection's end, on the descriptor or in the TLS layer.
// TLS records that carry no application data are taken in and do not count; bytes it had to
// read are lost. True when it cannot tell (a failure). Never throws.
bool somethingWaits(Poco::Net::StreamSocket& tcp, Poco::Net::StreamSocket& socket,
                    bool tls) noexcept;

}  // namespace Qmsy::Outbound::detail
