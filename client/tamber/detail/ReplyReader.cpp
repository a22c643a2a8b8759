/*
 * Reads a reply body in 8192-byte chunks into one string and throws once the total passes the cap,
 * so at most one chunk beyond the cap is ever held.
 */
#include "client/tamber/detail/ReplyReader.h"

#include <Poco/Exception.h>
#include <Poco/Net/HTTPClientSession.h>

namespace Qmsy::API::detail {

std::string readReply(std::istream& in, Poco::Net::HTTPClientSession& session) {
    std::string reply;
    char buffer[8192];
    // The gcount test keeps the final partial chunk, because read fails at the end of the stream
    // even though it may have stored some bytes.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        reply.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (reply.size() > MAX_REPLY_BYTES) {
            session.reset();
            throw Poco::DataFormatException("reply larger than " + std::to_string(MAX_REPLY_BYTES) +
                                            " bytes");
        }
    }
    return reply;
}

}  // namespace Qmsy::API::detail
