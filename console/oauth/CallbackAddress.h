// The console's own address, to which the OAuth relay sends the browser back.
#pragma once

#include <string>

namespace Qmsy::OAuth {

// The callback URL: scheme, "://", the host, the script's path, "?" and the page's query.
// The host is the SETTINGS key CALLBACK_HOST of the program's INI file when it is set, else
// the request's HTTP_HOST; either must be a host name or address with an optional port
// (letters, digits, ".", "-", "[", "]", ":"). The path is the request's SCRIPT_NAME, which
// must begin with "/" and hold no control byte. Both variables come from the environment the
// web server gave the process.
class CallbackAddress {
  public:
    static constexpr char HOST_KEY[] = "CALLBACK_HOST";

    // The callback URL with `scheme` and `query`; the empty text, with one error line, when
    // the host or the path is missing or not as described above.
    static std::string build(const std::string& scheme, const std::string& query);

    static bool isHost(const std::string& host);
    static bool isScriptName(const std::string& scriptName);
};

}  // namespace Qmsy::OAuth
