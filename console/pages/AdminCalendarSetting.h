// The administrator's calendar settings page for any user, "acs".
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "console/pages/CalendarSettingPage.h"

namespace Qmsy::CGI::Page {

// The calendar settings of the registered user whose groupware user number is the request's
// "uid" (the query's on a GET, the form's on a POST), with the same form, checks, save,
// immediate-run request and Google authorisation as the user's own page, except that a
// CalDAV target needs no calendar id. A "uid" that is no number, is 0 or below, or names no
// users row is refused before anything is read or written, and the error view leads back to
// the user list ("aul"); otherwise both views lead back to this page for the same user. An
// administrator page (its row of the page table says so).
class AdminCalendarSetting : public CalendarSettingPage {
  public:
    static constexpr char PARAM_UID[] = "uid";

    AdminCalendarSetting();

    void execute() override;

    // The "uid" parameter of the request's method as a strict decimal integer; 0 for a request
    // that is neither GET nor POST. Throws Qmsy::Exception "ユーザが指定されていません。" when it
    // is not one.
    int32_t getUid() const;
    // The callback query of the Google authorisation for `uid`, the nonce's scope:
    // "page=acs&uid=<uid>".
    static std::string callbackScope(int32_t uid);

  protected:
    void assignInput(const std::shared_ptr<PageContents>& contents) override;
    std::string backPage() const override;
    std::string otherParams() const override;
    bool requiresCalDavCalendarId() const override { return false; }

  private:
    // The user shown, once the "uid" names a registered user; 0 until then.
    int32_t uid_ = 0;
};

}  // namespace Qmsy::CGI::Page
