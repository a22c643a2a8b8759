// The failure of an exchange whose reply did not come whole.
#pragma once

#include <Poco/Net/NetException.h>

namespace Qmsy::Outbound {

// A reply that did not come whole (ReplyReader): its head ended without the empty line that
// closes it, its body held fewer bytes than its Content-Length, or a chunked body ended before
// its last chunk or its trailer section's end, because the connection ended (or, for a local
// program, its output did); the connection failed (reset, or a TLS connection closed without
// TLS's closing alert) before the reply's end; its framing tells no end (a Content-Length or a
// chunk size that is no number, Content-Length fields whose numbers differ, a transfer coding
// other than chunked alone, chunk data longer than its size); or its head holds a byte 0xFF.
// Like a connection closed without any answer (the base class), it is no answer from the peer,
// which may or may not have carried out the request.
POCO_DECLARE_EXCEPTION(, CutReplyException, Poco::Net::NoMessageException)

}  // namespace Qmsy::Outbound
