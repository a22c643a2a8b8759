// The administrator's start page "am".
#pragma once

#include <memory>

#include "console/PageController.h"

namespace Qmsy::CGI::Page {

// Shows the menu template; reads no parameter and does no work. An administrator page (its
// row of the page table says so).
class AdminMenu : public PageController {
  public:
    void execute() override;
    void assign(const std::shared_ptr<PageContents>& contents) override;
};

}  // namespace Qmsy::CGI::Page
