/*
 * Retries a failed exchange only when its session was already connected and saw no reply byte. The
 * session is then reset and the exchange run once more, and a second failure propagates.
 */
#include "net/ReplyBegun.h"

#include <Poco/Exception.h>
#include <Poco/Net/HTTPClientSession.h>

#include "net/LogLine.h"
#include "net/detail/SocketWatch.h"
#include "runtime/Logger.h"

namespace Qmsy::Outbound {

bool replyBegun(Poco::Net::HTTPClientSession& session) {
    // A session of any other type cannot tell, so it counts as begun and is never retried.
    auto* watched = dynamic_cast<detail::WatchedSession*>(&session);
    return watched == nullptr || watched->socketWatch().bytesSeen();
}

bool sendOnceMoreOnAClosedConnection(Poco::Net::HTTPClientSession& session, int32_t usersId,
                                     const std::string& sent,
                                     const std::function<void()>& exchange) {
    // Taken before the exchange runs: connected here means the connection was kept alive from an
    // earlier request.
    const bool reused = session.connected();
    try {
        exchange();
        return false;
    } catch (const Poco::IOException& e) {
        if (!reused || replyBegun(session)) {
            throw;
        }
        Logger::warn(formatLine(SENT_AGAIN, usersId, sent, Logger::shorten(e.displayText())));
        session.reset();
    }
    exchange();
    return true;
}

}  // namespace Qmsy::Outbound
