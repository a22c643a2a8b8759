// The connection settings every client of another system reads, once, from section SETTINGS
// of the INI file.
#pragma once

#include <Poco/URI.h>

#include <cstdint>
#include <string>

namespace Qmsy::Outbound {

// The keys of the connection settings.
namespace ConnectionKeys {
inline constexpr char ACCESS_METHOD[] = "ACCESS_METHOD";
inline constexpr char HOST_URI[] = "HOST_URI";
inline constexpr char BASIC_AUTH_USER[] = "BASIC_AUTH_USER";
inline constexpr char BASIC_AUTH_PASSWORD[] = "BASIC_AUTH_PASSWORD";
inline constexpr char API_WAIT[] = "API_WAIT";
inline constexpr char API_LOOP_NUM[] = "API_LOOP_NUM";
inline constexpr char API_TIMEOUT[] = "API_TIMEOUT";
inline constexpr char HV_PROXY_URI[] = "HV_PROXY_URI";
inline constexpr char HV_PROXY_USER[] = "HV_PROXY_USER";
inline constexpr char HV_PROXY_PASSWORD[] = "HV_PROXY_PASSWORD";
inline constexpr char HV_PROXY_HOST[] = "HV_PROXY_HOST";
inline constexpr char HV_PROXY_PORT[] = "HV_PROXY_PORT";
}  // namespace ConnectionKeys

// The settings as read: every key of section SETTINGS of the program's INI file (the file
// only, never the system table), a missing or empty key giving its default.
struct ConnectionSettings {
    // ACCESS_METHOD; "local" runs the peer's programs on this machine instead of the network.
    std::string accessMethod;
    // HOST_URI as written (it may carry user information: log it through uriForLog).
    std::string hostUri;
    std::string basicAuthUser;
    std::string basicAuthPassword;
    // API_WAIT, milliseconds between sending and reading; at most 3000, 0 or less for none.
    int32_t apiWait = 0;
    // API_LOOP_NUM, rows a listing request asks for.
    int32_t apiLoopNum = 200;
    // API_TIMEOUT, seconds one exchange may take; always above 0.
    int32_t apiTimeout = 60;
    std::string proxyUri;
    std::string proxyUser;
    std::string proxyPassword;
    std::string proxyHost;
    int32_t proxyPort = 8080;

    // The settings of the INI file at `iniPath`. API_WAIT, API_LOOP_NUM and API_TIMEOUT count
    // when readStrtolDecimal reads them, HV_PROXY_PORT when it is a whole 32-bit number. An
    // API_TIMEOUT of 0 or less gives the default, with a warning line (nothing else is
    // logged). Never throws.
    static ConnectionSettings read(const std::string& iniPath);

    bool isLocal() const { return accessMethod == "local"; }
    // HOST_URI parsed, "http://localhost" when it is empty. Throws Poco::SyntaxException as
    // parseSettingUri does.
    Poco::URI parsedHostUri() const;
};

}  // namespace Qmsy::Outbound
