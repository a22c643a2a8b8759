// The user's own history, "uhl".
#pragma once

#include "console/pages/HistoryList.h"

namespace Qmsy::CGI::Page {

// The logged-in user's rows of type 30 and above. Its error view and its list lead back to
// the user's calendar settings ("cs").
class UserHistoryList : public HistoryList {
  public:
    UserHistoryList();

    void execute() override;

    int32_t readPageNo() const;

  protected:
    std::string pagerUrl() const override;
    void assignWayBack(const std::shared_ptr<PageContents>& contents) const override;
    std::string errorBackPage() const override;
};

}  // namespace Qmsy::CGI::Page
