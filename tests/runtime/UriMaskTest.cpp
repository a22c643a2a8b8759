#include "runtime/UriMask.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

TEST(UriMaskTest, OnlyTheUserInformationOfTheAuthorityIsMasked) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"http://user:pw@proxy:8080", "http://**@proxy:8080"},
        {"https://a@b:c@dav.test/cal/", "https://**@dav.test/cal/"},
        {"https://dav.test/cal/@home?x=@#@", "https://dav.test/cal/@home?x=@#@"},
        {"https://dav.test?q=a@b", "https://dav.test?q=a@b"},
        {"https:///path@x", "https:///path@x"},
        {"user:pw@proxy:3128", "**@proxy:3128"},
        {"proxy:3128/a@b", "proxy:3128/a@b"},
        {"", ""},
    };
    for (const auto& [uri, masked] : cases) {
        EXPECT_EQ(masked, maskUserInfo(uri, "**")) << uri;
    }
    EXPECT_EQ("http://@host", maskUserInfo("http://u@host", ""));
}

}  // namespace
