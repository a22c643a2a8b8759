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
//   which it puts back (ReplyReader).
#pragma once

namespace Poco::Net {
class StreamSocket;
}

namespace Qmsy::Outbound::detail {

// Whether anything waits to be read on the connection whose TCP socket is `tcp` and whose
// reading socket is `socket` (the same, or the TLS socket over it when `tls`), asked without
// waiting: bytes of any kind or the connection's end, on the descriptor or in the TLS layer.
// TLS records that carry no application data are taken in and do not count; bytes it had to
// read are lost. True when it cannot tell (a failure). Never throws.
bool somethingWaits(Poco::Net::StreamSocket& tcp, Poco::Net::StreamSocket& socket,
                    bool tls) noexcept;

}  // namespace Qmsy::Outbound::detail
