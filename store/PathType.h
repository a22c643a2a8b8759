// The numbered files and directories of the install tree.
#pragma once

#include <cstdint>

// Types up to 1000 name files, above 1000 directories (created when missing by the resolver).
namespace PathType {

// Files, through PathResolver::getPath.
inline constexpr int32_t SYSTEM_DB = 1;
inline constexpr int32_t USERS_DB = 2;
inline constexpr int32_t SESSION_DB = 8;
inline constexpr int32_t INI_FILE = 12;
inline constexpr int32_t PROPERTY_FILE = 13;
inline constexpr int32_t QMSY_HV_FILE = 15;
inline constexpr int32_t QMSY_CD_FILE = 16;
inline constexpr int32_t GROUPWARE_VERSION_FILE = 17;
// Files, through PathResolver::getPartPath.
inline constexpr int32_t USER_DB = 3;
inline constexpr int32_t AUTH_DB = 4;
inline constexpr int32_t HALVERNS_USER_DB = 5;
inline constexpr int32_t CALENDAR_DB = 6;
inline constexpr int32_t CALENDAR_LINK_DB = 7;
inline constexpr int32_t SYSTEM_LOG_DB = 10;
inline constexpr int32_t USER_LOCK_DIR = 14;  // a directory, but never created by the resolver
inline constexpr int32_t USER_SETTINGS_DB = 18;
// Files, through PathResolver::getTwoPartPath.
inline constexpr int32_t BACKUP_FILE = 9;
inline constexpr int32_t USER_LOG_DB = 11;

// Directories, through PathResolver::getPath.
inline constexpr int32_t ROOT_DIR = 1001;
inline constexpr int32_t BASE_DIR = 1002;
inline constexpr int32_t BIN_DIR = 1003;
inline constexpr int32_t DATA_DIR = 1004;
inline constexpr int32_t SYSTEM_DIR = 1005;
inline constexpr int32_t USERS_DIR = 1006;
inline constexpr int32_t BACKUP_DIR = 1009;
inline constexpr int32_t LOG_DIR = 1011;
inline constexpr int32_t PAGE_DIR = 1013;
// Directories, through PathResolver::getPartPath.
inline constexpr int32_t USER_DIR = 1007;
inline constexpr int32_t BACKUP_SUB_DIR = 1010;
inline constexpr int32_t LOG_MONTH_DIR = 1012;

}  // namespace PathType
