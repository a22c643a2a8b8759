// The warning for credentials sent over a connection without TLS to another machine.
#pragma once

#include <string>

namespace Qmsy::Outbound {

// True for "localhost" (any case) and the loopback addresses (127.0.0.0/8, ::1, with or
// without brackets).
bool isLoopbackHost(const std::string& host);

// Logs one warning line naming `connection` (the setting and its value, such as
// "HOST_URI http://gw.example") when `host` is not the loopback: the credentials sent over
// it travel in clear. Never throws.
void warnOfCleartextCredentials(const std::string& connection, const std::string& host) noexcept;

}  // namespace Qmsy::Outbound
