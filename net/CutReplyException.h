// The failure of an exchange whose reply did not come whole.
#pragma once

#include <Poco/Net/NetException.h>

namespace Qmsy::Outbound {

// A reply cut off before its end: its head ended without the empty line that closes it, its
// body held fewer bytes than its Content-Length, or a chunked body ended before its last
// chunk, because the connection ended (or, for a local program, its output did). Like a
// connection closed without any answer (the base class), it is no answer from the peer,
// which may or may not have carried out the request.
POCO_DECLARE_EXCEPTION(, CutReplyException, Poco::Net::NoMessageException)

}  // namespace Qmsy::Outbound
