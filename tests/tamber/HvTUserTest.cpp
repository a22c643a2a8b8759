#include "client/tamber/entity/HvTUser.h"

#include <gtest/gtest.h>

#include <sstream>

#include "runtime/Ms932.h"

namespace {

using Qmsy::Entity::HvTUser;

std::string textOf(const HvTUser& user) {
    std::ostringstream out;
    out << user;
    return out.str();
}

TEST(HvTUserTest, FreshUserHasNoUsersRow) {
    const HvTUser user;
    EXPECT_EQ("{id=, syncUsersId=-1, loginId=, name=, accessAdd=, unit=, openPerm=, level=}",
              textOf(user));
    EXPECT_FALSE(user.hasUsersRow());
    EXPECT_FALSE(user.hasOrganization());
}

TEST(HvTUserTest, UsersRowOnlyAboveZero) {
    HvTUser user;
    for (const int32_t id : {-1, 0, 1, 42}) {
        user.setSyncUsersId(id);
        EXPECT_EQ(id > 0, user.hasUsersRow()) << id;
    }
}

TEST(HvTUserTest, TextFormShowsTheNameInMs932AndNoSecrets) {
    HvTUser user;
    user.setId("3");
    user.setSyncUsersId(5);
    user.setLoginId("taro");
    user.setPassword("secret-pw");
    user.setRssId("session-id");
    user.setSToken("session-token");
    user.setName("山田 太郎");
    user.setLevel("1");
    user.setHasOrganization(true);
    const std::string text = textOf(user);
    EXPECT_EQ("{id=3, syncUsersId=5, loginId=taro, name=" + toMs932("山田 太郎") +
                  ", accessAdd=, unit=, openPerm=, level=1}",
              text);
    EXPECT_EQ(std::string::npos, text.find("secret"));
    EXPECT_EQ(std::string::npos, text.find("session"));
}

TEST(HvTUserTest, CopiesAreIndependentValues) {
    HvTUser user;
    user.setRssId("s1");
    HvTUser copy = user;
    copy.setRssId("s2");
    EXPECT_EQ("s1", user.getRssId());
    EXPECT_EQ("s2", copy.getRssId());
}

}  // namespace
