// The error page with which a failed request is answered.
#pragma once

#include <memory>
#include <string>

#include "console/PageController.h"

namespace Qmsy::CGI::Page {

// Not in the page table: the request flow builds it after a failure, sets its message and
// renders it with the base render, without context and without execute. It shows the
// message, and a button back only when setWayBack named a page.
class Error : public PageController {
  public:
    Error() = default;

    void execute() override;
    void assign(const std::shared_ptr<PageContents>& contents) override;

    // The button leads to the page `backPage` (a page code; the empty code is the user's
    // start page) with `otherParams` after it ("&uid=12"), or with `throughHistory` back in
    // the browser's history, the link being its fallback.
    void setWayBack(const std::string& backPage, bool throughHistory,
                    const std::string& otherParams = "");

  private:
    bool hasWayBack_ = false;
    std::string backPage_;
    std::string otherParams_;
    bool throughHistory_ = false;
};

}  // namespace Qmsy::CGI::Page
