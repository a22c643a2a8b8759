// The administrator's start page "am".
#pragma once

#include <memory>

#include "console/PageController.h"

namespace Qmsy::CGI::Page {

// Shows the menu template; reads no parameter and does no work. An administrator page.
class AdminMenu : public PageController {
  public:
    AdminMenu();

    void execute() override;
    void assign(const std::shared_ptr<PageContents>& contents) override;
};

}  // namespace Qmsy::CGI::Page
