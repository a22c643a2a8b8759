// The console's own address, to which the OAuth relay sends the browser back.
#pragma once

#include <cstddef>
#include <string>

namespace Qmsy::OAuth {

// The callback URL: scheme, "://", the host, the script's path, "?" and the page's query.
// The host is the SETTINGS key CALLBACK_HOST of the program's INI file when it is set, else
// the request's HTTP_HOST; either must be a host with an optional port: a host name or
// dotted IPv4 address (labels of letters, digits and inner hyphens, 1 to 63 bytes each, joined
// by dots; a trailing dot names the same host) of at most MAX_HOST_LENGTH bytes, or an IPv6
// address in brackets, then perhaps ":" and a port from 1 to 65535 in 1 to 5 digits. A name
// whose last label is a number (decimal, or hexadecimal after "0x"), which a browser reads as
// an IPv4 address, must be one in four decimal parts from 0 to 255 without leading zeros. The
// host is written in lower case and without a trailing dot, and the port without leading
// zeros, the form in which the relay's callback origins are configured and compared. The path is
// the request's SCRIPT_NAME, which must begin with "/" and hold no control byte. Both variables
// come from the environment the web server gave the process; a deployment sets CALLBACK_HOST so
// that the link never depends on what the browser sent.
class CallbackAddress {
  public:
    static constexpr char HOST_KEY[] = "CALLBACK_HOST";
    static constexpr std::size_t MAX_HOST_LENGTH = 253;

    // The callback URL with `scheme` and `query`; the empty text, with one error line, when
    // the host or the path is missing or not as described above.
    static std::string build(const std::string& scheme, const std::string& query);

    // `host` as the callback writes it (lower case, a name without its trailing dot, the port
    // without leading zeros); empty when it is not a host with an optional port as described
    // above.
    static std::string canonicalHost(const std::string& host);
    static bool isHost(const std::string& host) { return !canonicalHost(host).empty(); }
    static bool isScriptName(const std::string& scriptName);
};

}  // namespace Qmsy::OAuth
