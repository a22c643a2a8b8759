// The process's client side of TLS, set up once for every outbound connection.
#pragma once

#include <Poco/Net/Context.h>

namespace Qmsy::Outbound {

// The one client TLS context of the process: the system's trusted authorities (SSL_CERT_FILE
// and SSL_CERT_DIR honoured as they stand at the first call), the chain and the server's name
// checked strictly (for a loopback host too), verification depth 9, cipher list
// "ALL:!ADH:!LOW:!EXP:!MD5:@STRENGTH", no client certificate, client sessions kept for reuse
// (a Connection offers its last connection's TLS session when it connects again). The first
// call initialises the TLS library and makes the context the SSL manager's default client context,
// with a handler that rejects every certificate that fails (none is ever offered to anyone for
// acceptance); later calls return the same context. Every HTTPS connection and every STARTTLS
// upgrade uses it. Safe to call from several threads. Throws Poco::Net::SSLContextException when
// the TLS library refuses the settings.
Poco::Net::Context::Ptr clientTlsContext();

// Drops the context so that the next clientTlsContext builds it again from the environment;
// sessions already open keep theirs. For tests that change the trusted authorities.
void resetClientTlsForTesting();

}  // namespace Qmsy::Outbound
