// The page links of the administrator's user list, which the page's script follows.
#pragma once

#include <cstdint>
#include <string>

#include "console/Pager.h"

namespace Qmsy::CGI {

// A pager whose links call the page script's showUsers with a group id and a page number
// instead of loading a URL.
class UserListPager : public Pager {
  public:
    UserListPager();

    // The showUsers link of page `page` of group `groupId`; the group id is escaped for a
    // quoted script string inside an HTML attribute, so no text can leave that string.
    static std::string makeLink(const std::string& groupId, int32_t page);
    std::string render(const std::string& groupId, int32_t current, int32_t pages) const;
};

}  // namespace Qmsy::CGI
