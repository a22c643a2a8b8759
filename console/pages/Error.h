// The error page with which a failed request is answered.
#pragma once

#include <memory>

#include "console/PageController.h"

namespace Qmsy::CGI::Page {

// Not in the page table: the request flow builds it after a failure, sets its message and
// renders it with the base render, without context and without execute. It shows only the
// message, no button.
class Error : public PageController {
  public:
    Error() = default;

    void execute() override;
    void assign(const std::shared_ptr<PageContents>& contents) override;
};

}  // namespace Qmsy::CGI::Page
