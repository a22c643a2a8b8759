// The exact schema of each table, as sqlite3's ".schema" prints it for a file whose table the
// data-access class created.
#pragma once

namespace QmsyTest::Schema {

// Every text here is compared byte for byte. The spacing, including two spaces after "(" and in
// some tables a space before it, must match what the DAO writes.
inline constexpr char AUTH[] =
    "CREATE TABLE auth(  id INTEGER PRIMARY KEY, users_id INTEGER NOT NULL, access_token TEXT, "
    "expires_in TEXT, refresh_token TEXT, token_type TEXT);\n";

// status defaults to 0 and users_id has no default, so a calendar row must be given its users id.
inline constexpr char CALENDAR[] =
    "CREATE TABLE calendar(  id INTEGER PRIMARY KEY, status INTEGER NOT NULL DEFAULT 0, users_id "
    "INTEGER NOT NULL, data TEXT, cache TEXT, register_datetime TEXT, update_datetime TEXT, "
    "version_no INTEGER);\n";

inline constexpr char CALENDAR_LINK[] =
    "CREATE TABLE calendar_link(  id INTEGER PRIMARY KEY, status INTEGER NOT NULL DEFAULT 0, "
    "users_id INTEGER NOT NULL, link_id TEXT NOT NULL, link_type TEXT NOT NULL, pear_id TEXT NOT "
    "NULL, pear_type TEXT NOT NULL, update_tz TEXT, start_tz TEXT, end_tz TEXT, version_no "
    "INTEGER);\n";

// Unlike most tables here, the name is followed by a space before "(". Both ids default to 0.
inline constexpr char HALVERNS_USER[] =
    "CREATE TABLE halverns_user (  id INTEGER PRIMARY KEY, users_id INTEGER NOT NULL DEFAULT 0, "
    "hv_user_id INTEGER NOT NULL DEFAULT 0, login_id TEXT, password TEXT, name TEXT, "
    "mail_address TEXT, rss_id TEXT, stoken TEXT, authority INTEGER);\n";

// The text holds two statements. The index on user_id, update_datetime, type and level follows the
// table, so one log file yields both lines.
inline constexpr char LOG[] =
    "CREATE TABLE log (  id INTEGER PRIMARY KEY, status INTEGER NOT NULL DEFAULT 0, user_id "
    "INTEGER, type INTEGER DEFAULT 0, level INTEGER DEFAULT 0, code TEXT, message TEXT, "
    "register_datetime TEXT NOT NULL, update_datetime TEXT NOT NULL, process TEXT, line "
    "INTEGER, file TEXT, function TEXT, version_no INTEGER DEFAULT 1);\n"
    "CREATE INDEX log_history ON log(user_id, update_datetime, type, level);\n";

// session_id is NOT NULL without a default, so every row must carry one.
inline constexpr char SESSION[] =
    "CREATE TABLE session (  id INTEGER PRIMARY KEY, users_id INTEGER NOT NULL DEFAULT 0, "
    "session_id TEXT NOT NULL, contents TEXT);\n";

// calendar_auth_type defaults to 1 here. Yet UserDAOTest stores 0 for a row whose type was never
// set, which shows the insert always writes the column.
inline constexpr char USER[] =
    "CREATE TABLE user(  id INTEGER PRIMARY KEY, status INTEGER NOT NULL DEFAULT 0, users_id "
    "INTEGER NOT NULL, calendar_id TEXT, calendar_password TEXT, calendar_url TEXT, "
    "calendar_auth_type INTEGER NOT NULL DEFAULT 1, version_no INTEGER);\n";

// The settings table has a single TEXT column beside its ids.
inline constexpr char USER_SETTINGS[] =
    "CREATE TABLE user_settings(  id INTEGER PRIMARY KEY, users_id INTEGER NOT NULL, setting "
    "TEXT);\n";

// status and trigger default to 0 and version_no to 1. hv_user_id and both datetimes must be
// supplied.
inline constexpr char USERS[] =
    "CREATE TABLE users (  id INTEGER PRIMARY KEY, status INTEGER NOT NULL DEFAULT 0, trigger "
    "INTEGER NOT NULL DEFAULT 0, hv_user_id INTEGER NOT NULL, register_datetime TEXT NOT NULL, "
    "update_datetime TEXT NOT NULL, version_no INTEGER DEFAULT 1);\n";

}  // namespace QmsyTest::Schema
