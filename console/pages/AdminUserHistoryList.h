// The history of one user for the administrator, "auhl".
#pragma once

#include <cstdint>
#include <string>

#include "console/pages/HistoryList.h"

namespace Qmsy::CGI::Page {

// The rows of type 30 and above of the registered user whose groupware user number is the
// query's "uid"; an administrator page. It leads back to that user's calendar settings
// ("acs"); without a registered user its error view leads to the user list ("aul").
class AdminUserHistoryList : public HistoryList {
  public:
    static constexpr char PARAM_UID[] = "uid";

    AdminUserHistoryList();

    void execute() override;

    int32_t readPageNo() const;
    // The query's "uid" as a strict decimal integer. Throws Qmsy::Exception
    // "ユーザが指定されていません。" when it is not one.
    int32_t readUid() const;
    int32_t getUid() const { return uid_; }

  protected:
    std::string pagerUrl() const override;
    void assignWayBack(const std::shared_ptr<PageContents>& contents) const override;
    std::string errorBackPage() const override;
    std::string errorOtherParams() const override;

  private:
    std::string uidParams() const;

    int32_t uid_ = 0;
    // The users row found for uid_; 0 until then.
    int32_t usersId_ = 0;
};

}  // namespace Qmsy::CGI::Page
