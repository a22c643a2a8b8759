// Keys of section "SETTINGS" of the INI file that the console reads through SettingsAccessor.
#pragma once

#include "runtime/Constants.h"

namespace Qmsy {

// The section is SECTION_SETTINGS (runtime/Constants.h). Values the readers use when a key is
// missing or not a number are given beside the keys.
// Users per page of the administrator's user list; 50.
inline constexpr char KEY_ADMIN_USER_LIST_PAGE_SHOW_NUM[] = "ADMIN_USER_LIST_PAGE_SHOW_NUM";
// Rows per page of the history of all users; 50.
inline constexpr char KEY_ADMIN_HISTORY_LIST_PAGE_SHOW_NUM[] = "ADMIN_HISTORY_LIST_PAGE_SHOW_NUM";
// Rows per page of one user's history; 50.
inline constexpr char KEY_USER_HISTORY_LIST_PAGE_SHOW_NUM[] = "USER_HISTORY_LIST_PAGE_SHOW_NUM";
// Pages linked on each side of the current page of a history list; 2.
inline constexpr char KEY_HISTORY_PAGER_MARGIN[] = "HISTORY_PAGER_MARGIN";
// Keys the groupware clients read from the file directly, and one nobody reads.
inline constexpr char KEY_HOST_URI[] = "HOST_URI";
inline constexpr char KEY_BASIC_AUTH_USER[] = "BASIC_AUTH_USER";
inline constexpr char KEY_BASIC_AUTH_PASSWORD[] = "BASIC_AUTH_PASSWORD";
inline constexpr char KEY_API_MULTICMD_NUM_MAX[] = "API_MULTICMD_NUM_MAX";
// The proxy of the OAuth token client; the port is a number.
inline constexpr char KEY_PROXY_URI[] = "PROXY_URI";
inline constexpr char KEY_PROXY_USER[] = "PROXY_USER";
inline constexpr char KEY_PROXY_PASSWORD[] = "PROXY_PASSWORD";
inline constexpr char KEY_PROXY_HOST[] = "PROXY_HOST";
inline constexpr char KEY_PROXY_PORT[] = "PROXY_PORT";

}  // namespace Qmsy
