// The program's version, the names of the install tree, INI sections and keys,
// and the log message codes shared with the synchronisation program.
#pragma once

namespace Qmsy {

// The program's version; the clients put it into their User-Agent.
inline constexpr char PROGRAM_VERSION[] = "2.26.4";
// The INI section of the general settings: the console's keys (store/SettingsKeys.h), the
// clients' connection and synchronisation-period keys, and the synchronisation program's.
inline constexpr char SECTION_SETTINGS[] = "SETTINGS";

}  // namespace Qmsy

namespace Qmsy::Const {

// Directory and file names of the install tree.
inline constexpr char BIN_DIR[] = "bin";
inline constexpr char DATA_DIR[] = "data";
inline constexpr char SYSTEM_DIR[] = "system";
inline constexpr char USERS_DIR[] = "users";
inline constexpr char BACKUP_DIR[] = "backup";
inline constexpr char LOG_DIR[] = "log";
inline constexpr char LOCK_SUFFIX[] = "lock";
inline constexpr char PAGE_DIR[] = "page";
inline constexpr char SYSTEM_DB[] = "system";
inline constexpr char USERS_DB[] = "users";
inline constexpr char USER_DB[] = "user";
inline constexpr char USER_SETTINGS_DB[] = "user_settings";
inline constexpr char AUTH_DB[] = "auth";
inline constexpr char BASE_DIR[] = "qmsy";
inline constexpr char HALVERNS_USER_DB[] = "halverns_user";
inline constexpr char INI_FILE[] = "qmsy.ini";
inline constexpr char PROPERTY_FILE[] = "qmsy.property";
inline constexpr char QMSY_HV_FILE[] = "qmsy_hv";
inline constexpr char QMSY_CD_FILE[] = "qmsy_cd";
inline constexpr char CALENDAR_DB[] = "calendar";
inline constexpr char CALENDAR_LINK_DB[] = "calendar_link";
inline constexpr char SESSION_DB[] = "session";
inline constexpr char SYSTEM_LOG_DB[] = "system";
inline constexpr char GROUPWARE_VERSION_FILE[] = "version";

// INI sections and keys shared with the synchronisation program (the section "SETTINGS" is
// SECTION_SETTINGS above). The keys spelt SYNCRONIZE are second names of their own, read when
// the first gives nothing.
inline constexpr char VALUE_TRUE[] = "TRUE";
inline constexpr char USER_ERROR_COUNT_MAX_SIZE[] = "USER_ERROR_COUNT_MAX_SIZE";
inline constexpr char ADMIN_USER_LIST_PAGE_SHOW_NUM[] = "ADMIN_USER_LIST_PAGE_SHOW_NUM";
inline constexpr char SYNCHRONIZE_PERIOD_BEGIN[] = "SYNCHRONIZE_PERIOD_BEGIN";
inline constexpr char SYNCRONIZE_PERIOD_BEGIN[] = "SYNCRONIZE_PERIOD_BEGIN";
inline constexpr char SYNCHRONIZE_PERIOD_END[] = "SYNCHRONIZE_PERIOD_END";
inline constexpr char SYNCRONIZE_PERIOD_END[] = "SYNCRONIZE_PERIOD_END";
inline constexpr char RESYNCHRONIZE[] = "RESYNCHRONIZE";
inline constexpr char RESYNCRONIZE[] = "RESYNCRONIZE";
inline constexpr char SYNCHRONIZE_PERIOD_DAY_BEGIN[] = "SYNCHRONIZE_PERIOD_DAY_BEGIN";
inline constexpr char SYNCRONIZE_PERIOD_DAY_BEGIN[] = "SYNCRONIZE_PERIOD_DAY_BEGIN";
inline constexpr char SYNCHRONIZE_PERIOD_DAY_END[] = "SYNCHRONIZE_PERIOD_DAY_END";
inline constexpr char SYNCRONIZE_PERIOD_DAY_END[] = "SYNCRONIZE_PERIOD_DAY_END";
inline constexpr char REPERT_EVENT_MORE_SYNC[] = "REPERT_EVENT_MORE_SYNC";
inline constexpr char SECRET_SYNC[] = "SECRET_SYNC";
inline constexpr char MAIL[] = "MAIL";
inline constexpr char SMTP_HOST[] = "SMTP_HOST";
inline constexpr char SMTP_PORT[] = "SMTP_PORT";
inline constexpr char SMTP_AUTH[] = "SMTP_AUTH";
inline constexpr char SMTP_USERNAME[] = "SMTP_USERNAME";
inline constexpr char SMTP_PASSWORD[] = "SMTP_PASSWORD";
inline constexpr char SMTP_TLS[] = "SMTP_TLS";
inline constexpr char SMTP_PASSWORD_KEY[] = "SMTP_PASSWORD_KEY";
inline constexpr char ALERT_ENABLE[] = "ALERT_ENABLE";
inline constexpr char ALERT_FROM[] = "ALERT_FROM";
inline constexpr char ALERT_TO[] = "ALERT_TO";
inline constexpr char CONTINUE_SYNC_WHEN_403_ERROR[] = "CONTINUE_SYNC_WHEN_403_ERROR";

// Log message codes (four-digit texts) and texts. Within a group the n-th
// text belongs to the n-th code, except in group 3, whose lists are separate.
inline constexpr const char* SERVICE_MESSAGE_CODES[] = {
    "0001", "0002", "0101", "0102", "0103", "1101", "0201", "0202", "0203", "0204", "0205",
};
inline constexpr const char* SERVICE_MESSAGE_TEXTS[] = {
    "service starting up.",
    "server shutting down.",
    "halvern's sync start.",
    "halvern's sync end.",
    "user data is locked. sync process skip!",
    "your account was stopped because it has failed many time.",
    "backup start.",
    "backup end.",
    "backup ics file created.",
    "backup removed.",
    "log removed.",
};

inline constexpr const char* ERROR_MESSAGE_CODES[] = {"1000", "1001"};
inline constexpr const char* ERROR_MESSAGE_TEXTS[] = {"SYSTEM ERROR.", "USER ERROR."};

inline constexpr const char* SYNC_MESSAGE_CODES[] = {
    "1001", "1002", "1003", "1004", "1010", "0011", "0012",
    "0013", "0014", "0021", "0022", "0023", "0026",
};
inline constexpr const char* SYNC_MESSAGE_TEXTS[] = {
    "Illegal data",
    "calendar event add exception.",
    "calendar event mod exception.",
    "calendar event remove exception.",
    "calendar event update exception.",
    "halvern's schedule add exception.",
    "halvern's schedule mod exception.",
    "halvern's schedule remove exception.",
    "halvern's schedule update exception.",
    "Server error code:",
};

// Message codes of the rows the groupware client writes on a failed schedule
// add and a failed schedule change.
inline constexpr char MESSAGE_CODE_SCHEDULE_ADD[] = "0011";
inline constexpr char MESSAGE_CODE_SCHEDULE_UPDATE[] = "0012";

}  // namespace Qmsy::Const
