#include "net/ReplyReader.h"

#include <Poco/Exception.h>
#include <Poco/Net/HTTPClientSession.h>

namespace Qmsy::Net {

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
    return reply;
}

}  // namespace Qmsy::Net
