// The history of all users, "ahl".
#pragma once

#include <string>

#include "console/pages/HistoryList.h"

namespace Qmsy::CGI::Page {

// The rows of type 20 and above of the system log; an administrator page. Its page number is
// the leading number of "page_no" (0 or none gives 1), and a Qmsy::Exception of its work is
// left to the request flow's error page.
class AdminHistoryList : public HistoryList {
  public:
    AdminHistoryList();

    void execute() override;

    // The leading decimal number of `text` as strtol reads it (blanks and a sign before it),
    // clamped to 32 bits; 1 for none or 0.
    static int32_t parsePageNo(const std::string& text);

  protected:
    std::string pagerUrl() const override;
    std::string errorBackPage() const override;
};

}  // namespace Qmsy::CGI::Page
