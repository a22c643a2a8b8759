#include "runtime/UriMask.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Whatever its shape, nothing before the last "@" after the scheme is shown: a password may
// hold "/", "?", "#" and "@", and a text without a scheme may still carry user information,
// also when a "://" follows later in it.
TEST(UriMaskTest, EverythingUpToTheLastAtOfTheAuthorityIsMasked) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"http://user:pw@proxy:8080", "http://**@proxy:8080"},
        {"https://a@b:c@dav.test/cal/", "https://**@dav.test/cal/"},
        {"http://user:pa/ss@gw.example/", "http://**@gw.example/"},
        {"http://user:p?w#d@gw.example", "http://**@gw.example"},
        {"http://user:/pw@gw.example", "http://**@gw.example"},
        {"user:pw@proxy:3128", "**@proxy:3128"},
        {"user:p/w@proxy:3128", "**@proxy:3128"},
        {"http:/user:pw@gw.example", "**@gw.example"},
        // An "@" after the host is taken for the end of the user information too.
        {"https://dav.test/cal/@home?x=@#@", "https://**@"},
        {"https://dav.test?q=a@b", "https://**@b"},
        {"https://dav.test/cal/", "https://dav.test/cal/"},
        {"proxy:3128", "proxy:3128"},
        {"", ""},
        // A "://" is a scheme's end only before the first "@" and "/", after a scheme.
        {"u:secret@host/?next=http://y", "**@host/?next=http://y"},
        {"u:secret@host?next=http://y@z", "**@z"},
        {"u:s/ecret@host?r=http://y", "**@host?r=http://y"},
        {"user:pa://ss@host", "**@host"},
        {"1http://u:pw@host", "**@host"},
        {"svn+ssh://u:pw@host/r", "svn+ssh://**@host/r"},
        {"HTTPS://u:pw@Host/", "HTTPS://**@Host/"},
        {"://u:pw@host", "**@host"},
        {"host/path?next=http://y", "host/path?next=http://y"},
    };
    for (const auto& [uri, masked] : cases) {
        EXPECT_EQ(masked, Qmsy::maskUserInfo(uri, "**")) << uri;
    }
    EXPECT_EQ("http://@host", Qmsy::maskUserInfo("http://u@host", ""));
}

}  // namespace
