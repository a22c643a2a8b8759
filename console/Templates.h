// The page templates and their markers: the file names in the page directory and the names of
// the variables and sections the console fills. A page adds its template and its own markers
// here; the markup is the templates' own.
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

// Every template above, for the check that the install carries them.
inline constexpr const char* ALL[] = {FRAME, ERROR_VIEW, NOTICE_VIEW, ADMIN_MENU,
                                      CALENDAR_SETTING_INPUT};

}  // namespace Qmsy::CGI::Template

namespace Qmsy::CGI::Marker {

// The frame: its dictionary, its title and the include the page's template is expanded in.
inline constexpr char PAGE_DICTIONARY[] = "Page";
inline constexpr char TITLE[] = "TITLE";
inline constexpr char CONTENTS[] = "CONTENTS";
// Every page template: the program's file name, for links and forms.
inline constexpr char CGI_NAME[] = "CGI_NAME";
// The error and notice views: the text, the section of the button back, the page code it
// leads to and the parameters after that code ("&uid=12"). The error page shows MESSAGE alone.
inline constexpr char MESSAGE[] = "MESSAGE";
inline constexpr char BUTTON_SECTION[] = "BUTTON_SECTION";
inline constexpr char BACK_PAGE[] = "BACK_PAGE";
inline constexpr char OTHER_PARAMS[] = "OTHER_PARAMS";
// Every page template of a logged-in request: the session's form token, which every form
// posts back in its hidden field "ftoken" (FormToken).
inline constexpr char FORM_TOKEN[] = "FORM_TOKEN";

// The calendar settings forms. HV_USER_ID: the shown user's groupware user number. STATUS:
// the status label; STATUS_WARNING (synchronisation off or the user busy) and
// IMMEDIATE_BUTTON (synchronisation on) are sections. STATUS_SYNC / STATUS_STOP ("checked"
// or empty), STATUS_DISABLED ("disabled" for a disabled user). TARGET_GOOGLE / TARGET_CALDAV
// (`checked="checked"` or empty). TIMEZONE_ITEMS: one row per zone with LABEL, VALUE and
// SELECTED ("selected" or empty). OAUTH_ENABLED: "enabled", "enabled-old" or empty, with the
// section OAUTH_AUTHORISED or OAUTH_UNAUTHORISED. AUTH_URL: the relay link, in the section
// AUTH_LINK; AUTH_UNAVAILABLE in its place when the relay cannot be used. GOOGLE_CALENDAR_ID
// for a Google target; CALENDAR_URL, CALENDAR_ID and CALENDAR_PASSWORD (always empty) for
// a CalDAV target.
inline constexpr char HV_USER_ID[] = "HV_USER_ID";
inline constexpr char STATUS[] = "STATUS";
inline constexpr char STATUS_WARNING[] = "STATUS_WARNING";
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
inline constexpr char GOOGLE_CALENDAR_ID[] = "GOOGLE_CALENDAR_ID";
inline constexpr char CALENDAR_URL[] = "CALENDAR_URL";
inline constexpr char CALENDAR_ID[] = "CALENDAR_ID";
inline constexpr char CALENDAR_PASSWORD[] = "CALENDAR_PASSWORD";
// The user's own form only: BACK_BUTTON for an administrator, else NOBACK_BUTTON; NOTICE in
// the section NOTICE_SECTION; HVTMR, the groupware's main program, in REPAIR_SECTION.
inline constexpr char BACK_BUTTON[] = "BACK_BUTTON";
inline constexpr char NOBACK_BUTTON[] = "NOBACK_BUTTON";
inline constexpr char NOTICE_SECTION[] = "NOTICE_SECTION";
inline constexpr char NOTICE[] = "NOTICE";
inline constexpr char REPAIR_SECTION[] = "REPAIR_SECTION";
inline constexpr char HVTMR[] = "HVTMR";

}  // namespace Qmsy::CGI::Marker
