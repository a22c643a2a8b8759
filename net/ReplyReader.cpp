#include "net/ReplyReader.h"

#include <Poco/Exception.h>
#include <Poco/Net/HTTPClientSession.h>

#include "net/detail/SocketWatch.h"

namespace Qmsy::Outbound {

std::string readReply(std::istream& in, Poco::Net::HTTPClientSession& session,
                      std::size_t maxBytes) {
    std::string reply;
    char buffer[8192];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        reply.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (reply.size() > maxBytes) {
            session.reset();
            throw Poco::DataFormatException("reply larger than " + std::to_string(maxBytes) +
                                            " bytes");
        }
    }
    // A connection shut down at the deadline ends the body early, as if it were complete.
    if (auto* watched = dynamic_cast<detail::WatchedSession*>(&session)) {
        detail::throwIfCut(watched->socketWatch());
    }
    return reply;
}

}  // namespace Qmsy::Outbound
