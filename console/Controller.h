// The page table: page codes to page objects, with the refusal of administrator pages.
#pragma once

#include <memory>
#include <string>

namespace Qmsy::CGI {

class CGI;
class PageController;

class Controller {
  public:
    // A new page for the exact, case-sensitive code. Throws Qmsy::Exception for a code that
    // is not in the table, and for an administrator page when the request's user is no
    // administrator; no page work is done then.
    static std::shared_ptr<PageController> decideController(CGI& cgi, const std::string& page);
};

}  // namespace Qmsy::CGI
