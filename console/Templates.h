// The page templates and their markers: the file names in the page directory, the names of
// the variables and sections the console fills, and the values that check or select. A page
// adds its template and its own markers here; the markup is the templates' own.
#pragma once

namespace Qmsy::CGI::Template {

// The frame every HTML answer is expanded in.
inline constexpr char FRAME[] = "revevu_html.tpl";
// The error view of the form pages, also the error page; the notice view of the form pages.
inline constexpr char ERROR_VIEW[] = "revevu_e.tpl";
inline constexpr char NOTICE_VIEW[] = "revevu_notice.tpl";
// The administrator's menu ("am").
inline constexpr char ADMIN_MENU[] = "revevu_am.tpl";
// The form of the user's calendar settings ("cs").
inline constexpr char CALENDAR_SETTING_INPUT[] = "revevu_csi.tpl";
// The form of the administrator's calendar settings of a user ("acs").
inline constexpr char ADMIN_CALENDAR_SETTING_INPUT[] = "revevu_acsi.tpl";
// The history of one user ("uhl", "auhl") and of all users ("ahl").
inline constexpr char USER_HISTORY_LIST[] = "revevu_uhl.tpl";
inline constexpr char ADMIN_HISTORY_LIST[] = "revevu_ahl.tpl";

// The administrator's user list ("aul") and alert-mail form ("aam").
inline constexpr char ADMIN_USER_LIST[] = "revevu_aul.tpl";
inline constexpr char ADMIN_ALERT_MAIL[] = "revevu_aam.tpl";

// Every template above, for the check that the install carries them.
inline constexpr const char* ALL[] = {FRAME,
                                      ERROR_VIEW,
                                      NOTICE_VIEW,
                                      ADMIN_MENU,
                                      CALENDAR_SETTING_INPUT,
                                      ADMIN_CALENDAR_SETTING_INPUT,
                                      USER_HISTORY_LIST,
                                      ADMIN_HISTORY_LIST,
                                      ADMIN_USER_LIST,
                                      ADMIN_ALERT_MAIL};

}  // namespace Qmsy::CGI::Template

namespace Qmsy::CGI::Marker {

// The frame: its dictionary, its title and the include the page's template is expanded in.
inline constexpr char PAGE_DICTIONARY[] = "Page";
inline constexpr char TITLE[] = "TITLE";
inline constexpr char CONTENTS[] = "CONTENTS";
// Every page template: the program's file name, for links and forms.
inline constexpr char CGI_NAME[] = "CGI_NAME";
// The error and notice views: the text, the section of the button back, the page code it
// leads to and the parameters after that code ("&uid=12"). BACK_HISTORY "history" makes the
// button go back in the browser's history (to the form as it was filled in), the link being
// its fallback. The error page shows MESSAGE alone, with the button only for a request of a
// logged-in user.
inline constexpr char MESSAGE[] = "MESSAGE";
inline constexpr char BUTTON_SECTION[] = "BUTTON_SECTION";
inline constexpr char BACK_PAGE[] = "BACK_PAGE";
inline constexpr char OTHER_PARAMS[] = "OTHER_PARAMS";
inline constexpr char BACK_HISTORY[] = "BACK_HISTORY";
// Every page template of a logged-in request: the session's form token, which every form
// posts back in its hidden field "ftoken" (FormToken).
inline constexpr char FORM_TOKEN[] = "FORM_TOKEN";
// Every page template of a logged-in request: the account its forms are rendered for, which
// every form posts back in its field "account" (FormToken).
inline constexpr char FORM_ACCOUNT[] = "FORM_ACCOUNT";

// The calendar settings forms. HV_USER_ID: the shown user's groupware user number. STATUS:
// the status label; STATUS_WARNING (synchronisation off or the user busy) and
// IMMEDIATE_BUTTON (synchronisation on) are sections. STATUS_SYNC / STATUS_STOP ("checked"
// or empty), STATUS_DISABLED ("disabled" for a disabled user). TARGET_GOOGLE / TARGET_CALDAV
// (`checked="checked"` or empty). TIMEZONE_ITEMS: one row per zone with LABEL, VALUE and
// SELECTED ("selected" or empty). OAUTH_ENABLED: "enabled", "enabled-old" or empty, with the
// section OAUTH_AUTHORISED or OAUTH_UNAUTHORISED. AUTH_URL: the relay link, in the section
// AUTH_LINK, shown only while the stored target is Google; AUTH_NOTE (saying to save the
// Google target first) in its place while the stored target is another; AUTH_UNAVAILABLE in
// their place when the relay cannot be used. Within STATUS_WARNING, the sections SYNC_OFF_WARNING
// (synchronisation off) and BUSY_WARNING (the user's lock directory exists). NOTICE in the section
// NOTICE_SECTION. GOOGLE_CALENDAR_ID for a Google target; CALENDAR_URL, CALENDAR_ID and
// CALENDAR_PASSWORD (always empty) for a CalDAV target.
inline constexpr char HV_USER_ID[] = "HV_USER_ID";
inline constexpr char STATUS[] = "STATUS";
inline constexpr char STATUS_WARNING[] = "STATUS_WARNING";
inline constexpr char SYNC_OFF_WARNING[] = "SYNC_OFF_WARNING";
inline constexpr char BUSY_WARNING[] = "BUSY_WARNING";
inline constexpr char IMMEDIATE_BUTTON[] = "IMMEDIATE_BUTTON";
inline constexpr char STATUS_SYNC[] = "STATUS_SYNC";
inline constexpr char STATUS_STOP[] = "STATUS_STOP";
inline constexpr char STATUS_DISABLED[] = "STATUS_DISABLED";
inline constexpr char TARGET_GOOGLE[] = "TARGET_GOOGLE";
inline constexpr char TARGET_CALDAV[] = "TARGET_CALDAV";
inline constexpr char TIMEZONE_ITEMS[] = "TIMEZONE_ITEMS";
inline constexpr char LABEL[] = "LABEL";
inline constexpr char VALUE[] = "VALUE";
inline constexpr char SELECTED[] = "SELECTED";
inline constexpr char OAUTH_ENABLED[] = "OAUTH_ENABLED";
inline constexpr char OAUTH_AUTHORISED[] = "OAUTH_AUTHORISED";
inline constexpr char OAUTH_UNAUTHORISED[] = "OAUTH_UNAUTHORISED";
inline constexpr char AUTH_URL[] = "AUTH_URL";
inline constexpr char AUTH_LINK[] = "AUTH_LINK";
inline constexpr char AUTH_UNAVAILABLE[] = "AUTH_UNAVAILABLE";
inline constexpr char AUTH_NOTE[] = "AUTH_NOTE";
inline constexpr char GOOGLE_CALENDAR_ID[] = "GOOGLE_CALENDAR_ID";
inline constexpr char CALENDAR_URL[] = "CALENDAR_URL";
inline constexpr char CALENDAR_ID[] = "CALENDAR_ID";
inline constexpr char CALENDAR_PASSWORD[] = "CALENDAR_PASSWORD";
inline constexpr char NOTICE_SECTION[] = "NOTICE_SECTION";
inline constexpr char NOTICE[] = "NOTICE";
// The user's own form only: BACK_BUTTON for an administrator, else NOBACK_BUTTON; HVTMR, the
// groupware's main program, in REPAIR_SECTION.
inline constexpr char BACK_BUTTON[] = "BACK_BUTTON";
inline constexpr char NOBACK_BUTTON[] = "NOBACK_BUTTON";
inline constexpr char REPAIR_SECTION[] = "REPAIR_SECTION";
inline constexpr char HVTMR[] = "HVTMR";

// The administrator's form only: USER_NAME, the shown user's display name, and UID, the
// groupware user number the form posts back in "uid".
inline constexpr char USER_NAME[] = "USER_NAME";
inline constexpr char UID[] = "UID";

// The history pages. LOG_COLUMN: one row per log row with ERROR ("error" for levels 50 and
// 60, else empty), DATETIME, TYPE (the level's label, HTML), CODE and DETAIL. PAGER: the page
// links (HTML). BACK_PAGE and OTHER_OPTIONS: the way back, when the page has one.
inline constexpr char LOG_COLUMN[] = "LOG_COLUMN";
inline constexpr char ROW_ERROR[] = "ERROR";
inline constexpr char DATETIME[] = "DATETIME";
inline constexpr char TYPE[] = "TYPE";
inline constexpr char CODE[] = "CODE";
inline constexpr char DETAIL[] = "DETAIL";
inline constexpr char PAGER[] = "PAGER";
inline constexpr char OTHER_OPTIONS[] = "OTHER_OPTIONS";

// The user list: USERS_COLUMN, one row per user with HV_USER_ID, NO (the users-row id),
// STATUS, USER_NAME (above), ACTIVE_CHECKED and DEACTIVE_CHECKED ("checked" or empty); GROUP_INFO,
// the group tree as JSON text (for an attribute: the template escapes it); PAGER, the page
// links (HTML made by the program, shown unescaped); PAGE_NO, USER_COUNT, GROUP_ID, and the
// group ids GROUP_ID_ALL ("all") and GROUP_ID_INDEPENDENT ("0").
inline constexpr char USERS_COLUMN[] = "USERS_COLUMN";
inline constexpr char NO[] = "NO";
inline constexpr char ACTIVE_CHECKED[] = "ACTIVE_CHECKED";
inline constexpr char DEACTIVE_CHECKED[] = "DEACTIVE_CHECKED";
inline constexpr char GROUP_INFO[] = "GROUP_INFO";
inline constexpr char PAGE_NO[] = "PAGE_NO";
inline constexpr char USER_COUNT[] = "USER_COUNT";
inline constexpr char GROUP_ID[] = "GROUP_ID";
inline constexpr char GROUP_ID_ALL[] = "GROUP_ID_ALL";
inline constexpr char GROUP_ID_INDEPENDENT[] = "GROUP_ID_INDEPENDENT";

// The alert-mail form: SMTP_HOST, SMTP_PORT, SMTP_AUTH (the method's name), SMTP_USERNAME,
// ALERT_FROM, ALERT_TO; SMTP_AUTH_<method>_SELECTED ("selected" for the stored method);
// SMTP_USE_TLS and ALERT_ENABLE ("TRUE" or "FALSE") with SMTP_USE_TLS_CHECKED or
// SMTP_NOT_USE_TLS_CHECKED, ALERT_ENABLE_CHECKED or ALERT_DISABLE_CHECKED ("checked"). The
// stored password is never given to the form.
inline constexpr char SMTP_HOST[] = "SMTP_HOST";
inline constexpr char SMTP_PORT[] = "SMTP_PORT";
inline constexpr char SMTP_AUTH[] = "SMTP_AUTH";
inline constexpr char SMTP_USERNAME[] = "SMTP_USERNAME";
inline constexpr char ALERT_FROM[] = "ALERT_FROM";
inline constexpr char ALERT_TO[] = "ALERT_TO";
inline constexpr char SMTP_AUTH_NONE_SELECTED[] = "SMTP_AUTH_NONE_SELECTED";
inline constexpr char SMTP_AUTH_CRAM_MD5_SELECTED[] = "SMTP_AUTH_CRAM_MD5_SELECTED";
inline constexpr char SMTP_AUTH_CRAM_SHA1_SELECTED[] = "SMTP_AUTH_CRAM_SHA1_SELECTED";
inline constexpr char SMTP_AUTH_LOGIN_SELECTED[] = "SMTP_AUTH_LOGIN_SELECTED";
inline constexpr char SMTP_AUTH_PLAIN_SELECTED[] = "SMTP_AUTH_PLAIN_SELECTED";
inline constexpr char SMTP_USE_TLS[] = "SMTP_USE_TLS";
inline constexpr char SMTP_USE_TLS_CHECKED[] = "SMTP_USE_TLS_CHECKED";
inline constexpr char SMTP_NOT_USE_TLS_CHECKED[] = "SMTP_NOT_USE_TLS_CHECKED";
inline constexpr char ALERT_ENABLE[] = "ALERT_ENABLE";
inline constexpr char ALERT_ENABLE_CHECKED[] = "ALERT_ENABLE_CHECKED";
inline constexpr char ALERT_DISABLE_CHECKED[] = "ALERT_DISABLE_CHECKED";

}  // namespace Qmsy::CGI::Marker

namespace Qmsy::CGI::MarkerValue {

// The value of a marker that checks a box or a radio button, or selects an option (a marker
// left empty does neither).
inline constexpr char CHECKED[] = "checked";
inline constexpr char SELECTED[] = "selected";

}  // namespace Qmsy::CGI::MarkerValue
