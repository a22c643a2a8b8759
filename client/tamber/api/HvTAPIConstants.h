// The fixed texts of the groupware's CGI/JSON interface.
#pragma once

#include <string>

// Each constant is an object of its own, built during static initialisation and never
// changed; compare texts with them, never addresses. Several hold the same text.
namespace Qmsy::API::HvTAPIConstants {

// CGI programs, appended to the base path.
extern const std::string CGI_USER_INFO;
extern const std::string CGI_API;
extern const std::string CGI_CYBOZU;
// User-Agent of every request; "%s" takes the program version.
extern const std::string USER_AGENT_FORMAT;
// Reply statuses.
extern const std::string STATUS_OK;
extern const std::string STATUS_NG;
// Error numbers that some operations tolerate.
extern const std::string ERRNO_110;
extern const std::string ERRNO_2123;
extern const std::string ERRNO_2124;
extern const std::string ERRNO_2179;
extern const std::string ERRNO_10008;
// "proc" of the schedule list: one day, one week, two weeks.
extern const std::string PROC_DAY;
extern const std::string PROC_WEEK;
extern const std::string PROC_TWO_WEEKS;
// Permissions of a schedule listing and of a schedule.
extern const std::string ACCESS_ADD_OFF;
extern const std::string ACCESS_ADD_ON;
extern const std::string ACCESS_MOD_OFF;
extern const std::string ACCESS_MOD_ON;
extern const std::string ACCESS_DEL_OFF;
extern const std::string ACCESS_DEL_ON;
// "openperm": the user may choose a schedule's public level.
extern const std::string OPEN_PERM_ON;
// Schedule flags.
extern const std::string OUTFLG_OFF;
extern const std::string OUTFLG_ON;
extern const std::string RESERVE_OFF;
extern const std::string RESERVE_ON;
extern const std::string RANKFLG_OFF;
extern const std::string RANKFLG_ON;
// Schedule "level" (before version 2.5) and "public_level" (from 2.5 on).
extern const std::string LEVEL_NORMAL;
extern const std::string LEVEL_SECRET;
extern const std::string PUBLIC_LEVEL_OPEN;
extern const std::string PUBLIC_LEVEL_SECRET;
extern const std::string PUBLIC_LEVEL_PERMISSION;
// The groupware's text for an empty field.
extern const std::string NO_VALUE;
// Repeat kinds: every day, week, month, year; on listed dates.
extern const std::string REPEAT_DAILY;
extern const std::string REPEAT_WEEKLY;
extern const std::string REPEAT_MONTHLY;
extern const std::string REPEAT_YEARLY;
extern const std::string REPEAT_RANDOM;
// "modkind" of a change or deletion of a repeating schedule: this occurrence, this and the
// later ones, all.
extern const std::string MODIFY_KIND_THIS;
extern const std::string MODIFY_KIND_AFTER;
extern const std::string MODIFY_KIND_ALL;
// User level of a groupware administrator.
extern const std::string USER_LEVEL_ADMIN;
// Group ids: every user; users outside any group.
extern const std::string GROUP_ID_ALL;
extern const std::string GROUP_ID_INDEPENDENT;
// "order" and "fldsort" of the user and group listings.
extern const std::string SORT_ORDER_ASC;
extern const std::string SORT_FIELD_SEQNO;
// Parent group id of the top of the group tree.
extern const std::string ROOT_GROUP_ID;

}  // namespace Qmsy::API::HvTAPIConstants
