#include "net/ReplyReader.h"

#include <Poco/Exception.h>
#include <Poco/Net/HTTPClientSession.h>

#include <memory>

#include "net/CutReplyException.h"
#include "net/detail/SocketWatch.h"

namespace Qmsy::Outbound {

std::string readReply(std::istream& in, Poco::Net::HTTPClientSession& session,
                      std::size_t maxBytes) {
    std::string reply;
    char buffer[8192];
    // The failure of the stream itself (the connection's, or a framing that cannot be read),
    // which the stream would otherwise only note as its being bad.
    std::unique_ptr<Poco::Exception> failure;
    try {
        in.exceptions(std::ios::badbit);
        while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
            reply.append(buffer, static_cast<std::size_t>(in.gcount()));
            if (reply.size() > maxBytes) {
                throw Poco::DataFormatException("reply larger than " + std::to_string(maxBytes) +
                                                " bytes");
            }
        }
    } catch (const Poco::DataFormatException&) {
        session.reset();
        throw;
    } catch (const Poco::Exception& e) {
        failure.reset(e.clone());
    }
    // A connection shut down at the deadline ends the body early, as if it were complete.
    if (auto* watched = dynamic_cast<detail::WatchedSession*>(&session)) {
        detail::throwIfCut(watched->socketWatch());
    }
    if (failure) {
        session.reset();
        if (dynamic_cast<const CutReplyException*>(failure.get()) != nullptr ||
            dynamic_cast<const Poco::TimeoutException*>(failure.get()) != nullptr) {
            failure->rethrow();
        }
        throw CutReplyException("the connection failed inside the reply's body, after " +
                                std::to_string(reply.size()) + " bytes: " + failure->displayText());
    }
    return reply;
}

}  // namespace Qmsy::Outbound
