// The connection settings every client reads from section SETTINGS of the INI file.
#pragma once

#include <cstdint>

namespace Qmsy::API::ClientSettings {

inline constexpr char ACCESS_METHOD[] = "ACCESS_METHOD";
// The value of ACCESS_METHOD that runs the peer's programs locally.
inline constexpr char ACCESS_METHOD_LOCAL[] = "local";
inline constexpr char HOST_URI[] = "HOST_URI";
// What an empty HOST_URI stands for.
inline constexpr char DEFAULT_HOST_URI[] = "http://localhost";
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

// Milliseconds.
inline constexpr int32_t DEFAULT_API_WAIT = 0;
inline constexpr int32_t MAX_API_WAIT = 3000;
inline constexpr int32_t DEFAULT_API_LOOP_NUM = 200;
// Seconds.
inline constexpr int32_t DEFAULT_API_TIMEOUT = 60;
inline constexpr int32_t DEFAULT_PROXY_PORT = 8080;
// Months of the synchronisation period before and after today.
inline constexpr int32_t DEFAULT_MONTHS_BACK = 1;
inline constexpr int32_t DEFAULT_MONTHS_AHEAD = 3;

}  // namespace Qmsy::API::ClientSettings
