/*
 * Defines the groupware interface's fixed texts as named strings. They cover CGI program names,
 * the User-Agent format, reply statuses, tolerated error numbers, and the codes of schedule,
 * permission, repeat, user and group fields.
 */
#include "client/tamber/api/HvTAPIConstants.h"

// Built in this order during static initialisation.
namespace Qmsy::API::HvTAPIConstants {

// Each program name starts with "/", so it appends directly to a base path such as
// "/cgi-bin/hvtm", which has no trailing slash.
const std::string CGI_USER_INFO = "/wmconf.cgi";
const std::string CGI_API = "/hvtmr.cgi";
const std::string CGI_CYBOZU = "/ag.cgi";
// HvTAPIBaseRequest::userAgent puts the program version in place of the "%s".
const std::string USER_AGENT_FORMAT = "Pellisync/%s";
const std::string STATUS_OK = "ok";
const std::string STATUS_NG = "ng";
// Error numbers are kept as text with their minus sign. failureNumber returns the text form of
// "errorno", and for a number -110 that is "-110".
const std::string ERRNO_110 = "-110";
const std::string ERRNO_2123 = "-2123";
const std::string ERRNO_2124 = "-2124";
const std::string ERRNO_2179 = "-2179";
const std::string ERRNO_10008 = "-10008";
// PROC_DAY and REPEAT_DAILY share "d", as PROC_WEEK and REPEAT_WEEKLY share "w". Compare with the
// constant of the field being read.
const std::string PROC_DAY = "d";
const std::string PROC_WEEK = "w";
const std::string PROC_TWO_WEEKS = "2w";
const std::string ACCESS_ADD_OFF = "0";
const std::string ACCESS_ADD_ON = "1";
const std::string ACCESS_MOD_OFF = "0";
const std::string ACCESS_MOD_ON = "1";
const std::string ACCESS_DEL_OFF = "0";
const std::string ACCESS_DEL_ON = "1";
const std::string OPEN_PERM_ON = "1";
const std::string OUTFLG_OFF = "0";
const std::string OUTFLG_ON = "1";
const std::string RESERVE_OFF = "0";
const std::string RESERVE_ON = "1";
const std::string RANKFLG_OFF = "0";
const std::string RANKFLG_ON = "1";
const std::string LEVEL_NORMAL = "0";
const std::string LEVEL_SECRET = "1";
const std::string PUBLIC_LEVEL_OPEN = "open";
const std::string PUBLIC_LEVEL_SECRET = "secret";
const std::string PUBLIC_LEVEL_PERMISSION = "permission";
const std::string NO_VALUE = "--";
const std::string REPEAT_DAILY = "d";
const std::string REPEAT_WEEKLY = "w";
const std::string REPEAT_MONTHLY = "m";
const std::string REPEAT_YEARLY = "y";
const std::string REPEAT_RANDOM = "r";
const std::string MODIFY_KIND_THIS = "1";
const std::string MODIFY_KIND_AFTER = "2";
const std::string MODIFY_KIND_ALL = "3";
const std::string USER_LEVEL_ADMIN = "1";
const std::string GROUP_ID_ALL = "all";
const std::string GROUP_ID_INDEPENDENT = "0";
const std::string SORT_ORDER_ASC = "1";
const std::string SORT_FIELD_SEQNO = "SEQNO";
const std::string ROOT_GROUP_ID = "";

}  // namespace Qmsy::API::HvTAPIConstants
