// Choosing the page of a request from the page table (PageTable.h).
#pragma once

#include <memory>
#include <string>

namespace Qmsy::CGI {

class CGI;
class PageController;

class Controller {
  public:
    // A new page for the exact, case-sensitive code, marked with the table's administrator
    // flag. Throws Qmsy::Exception for a code that is not in the table, and for an
    // administrator page when the request's user is no administrator; the page is not built
    // then.
    static std::shared_ptr<PageController> decideController(CGI& cgi, const std::string& page);
};

}  // namespace Qmsy::CGI
