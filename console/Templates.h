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

// Every template above, for the check that the install carries them.
inline constexpr const char* ALL[] = {FRAME, ERROR_VIEW, NOTICE_VIEW, ADMIN_MENU};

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

}  // namespace Qmsy::CGI::Marker
