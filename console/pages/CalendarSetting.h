// The user's own calendar settings page, "cs".
#pragma once

#include <memory>
#include <string>

#include "console/pages/CalendarSettingPage.h"

namespace Qmsy::CGI::Page {

// The page every user who is not an administrator lands on after the login (which sends the
// browser here), and the page the OAuth relay sends the browser back to with the token. A
// GET shows the form, first taking over a groupware password the groupware had refused (status
// 21 becomes 20, with a notice); a GET with "token" stores the Google authorisation and, for
// HTML, sends the browser on to the form; a POST with "update" saves the form, one with
// "sync" asks for an immediate run.
class CalendarSetting : public CalendarSettingPage {
  public:
    // The callback query of the Google authorisation, the nonce's scope.
    static constexpr char CALLBACK_SCOPE[] = "page=cs";
    // The SETTINGS keys of the repair section and of the groupware's path.
    static constexpr char REPAIR_MODE_KEY[] = "REPAIR_MODE";
    static constexpr char BASE_PATH_KEY[] = "BASE_PATH";

    CalendarSetting();

    void execute() override;

    // REPAIR_MODE of the program's INI file is exactly "true" or "TRUE".
    static bool isRepairMode();
    // BASE_PATH of the program's INI file ("/cgi-bin/hvtm" when empty) and "/hvtmr.cgi".
    static std::string getRepairCgiPath();

  protected:
    void assignInput(const std::shared_ptr<PageContents>& contents) override;
    std::string backPage() const override;

  private:
    // The status-21 step: the notice of the groupware password taken over.
    void reflectPasswordNotice();
};

}  // namespace Qmsy::CGI::Page
