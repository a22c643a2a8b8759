// Reading a reply body of the groupware up to a size cap.
#pragma once

#include <cstddef>
#include <istream>
#include <string>

namespace Poco::Net {
class HTTPClientSession;
}

namespace Qmsy::API::detail {

// The most bytes of one reply the client reads (body, or a local program's whole output).
inline constexpr std::size_t MAX_REPLY_BYTES = 16 * 1024 * 1024;

// The whole body from `in`. Throws Poco::DataFormatException when it holds more than
// MAX_REPLY_BYTES; `session` is then reset, so that its connection is not used again with
// the rest of that reply unread.
std::string readReply(std::istream& in, Poco::Net::HTTPClientSession& session);

}  // namespace Qmsy::API::detail
