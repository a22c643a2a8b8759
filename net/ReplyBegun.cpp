#include "net/ReplyBegun.h"

#include <Poco/Net/HTTPClientSession.h>

#include "net/detail/SocketWatch.h"

namespace Qmsy::Outbound {

bool replyBegun(Poco::Net::HTTPClientSession& session) {
    auto* watched = dynamic_cast<detail::WatchedSession*>(&session);
    return watched == nullptr || watched->socketWatch().bytesSeen();
}

}  // namespace Qmsy::Outbound
