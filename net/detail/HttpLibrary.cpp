/*
 * Tells, without blocking, whether a connection that should be idle has something to read. Over
 * TLS it first asks the TLS layer for buffered data, then the descriptor, and only then makes one
 * non-blocking read to tell application data from records that carry none.
 */
#include "net/detail/HttpLibrary.h"

#include <Poco/Exception.h>
#include <Poco/Net/SecureStreamSocket.h>
#include <Poco/Net/StreamSocket.h>
#include <Poco/Timespan.h>

namespace Qmsy::Outbound::detail {

bool somethingWaits(Poco::Net::StreamSocket& tcp, Poco::Net::StreamSocket& socket,
                    bool tls) noexcept {
    try {
        // Data the TLS layer has already decrypted sits in its own buffer, where a poll of the
        // descriptor would not see it.
        if (tls && Poco::Net::SecureStreamSocket(socket).available() > 0) {
            return true;
        }
        if (!tcp.poll(Poco::Timespan(0),
                      Poco::Net::Socket::SELECT_READ | Poco::Net::Socket::SELECT_ERROR)) {
            return false;
        }
        if (!tls) {
            return true;
        }
        char bytes[4096];
        bool failed = false;
        int read = 0;
        // The read must not wait for bytes that are not coming, so the TCP socket is switched to
        // non-blocking for it alone; blocking is restored even when the read throws, because the
        // exception is caught first.
        tcp.setBlocking(false);
        try {
            read = socket.receiveBytes(bytes, sizeof bytes);
        } catch (const Poco::Exception&) {
            failed = true;
        }
        tcp.setBlocking(true);
        // A want-read or want-write answer means only records without application data came in;
        // any other answer (data, 0 at the closing alert) or a failure counts as something
        // waiting.
        return failed || (read != Poco::Net::SecureStreamSocket::ERR_SSL_WANT_READ &&
                          read != Poco::Net::SecureStreamSocket::ERR_SSL_WANT_WRITE);
    } catch (const Poco::Exception&) {
        // A socket that cannot be asked cannot be trusted with a request.
        return true;
    }
}

}  // namespace Qmsy::Outbound::detail
