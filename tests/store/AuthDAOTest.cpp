#include "store/jrv/src/AuthDAO.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "runtime/Ms932.h"
#include "store/PathResolver.h"
#include "store/SqliteException.h"
#include "store/WriteTransaction.h"
#include "tests/store/Refusals.h"
#include "tests/store/StoreFixture.h"

namespace {

using Qmsy::DB::Auth;
using Qmsy::DB::AuthDAO;
using Qmsy::DB::SelectException;
using Qmsy::DB::UpdateException;
using QmsyTest::OtherConnection;
using QmsyTest::refused;
using QmsyTest::refusedAt;

class AuthDAOTest : public QmsyTest::StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        path_ = PathResolver::getPartPath(PathType::AUTH_DB, "3");
        dao_.open(path_);
    }

    void save(const Auth& row) { QmsyTest::saveCommitted(dao_, row); }
    static Auth tokens(int32_t usersId, const std::string& access) {
        Auth row;
        row.setUsersId(usersId);
        row.setAccessToken(access);
        row.setExpiresIn("3600");
        row.setRefreshToken("1/refresh");
        row.setTokenType("Bearer");
        return row;
    }
    int count() { return OtherConnection(path_).integer("SELECT count(*) FROM auth"); }

    std::string path_;
    AuthDAO dao_;
};

TEST_F(AuthDAOTest, TokensRoundTripAndAreReplacedInPlace) {
    const Auth row = tokens(3, "ya29.first");
    save(row);
    EXPECT_EQ(0, row.getId());
    for (const auto& found : {dao_.findByUsersId(3), dao_.findById(1)}) {
        EXPECT_EQ(1, found->getId());
        EXPECT_EQ(3, found->getUsersId());
        EXPECT_EQ("ya29.first", found->getAccessToken());
        EXPECT_EQ("3600", found->getExpiresIn());
        EXPECT_EQ("1/refresh", found->getRefreshToken());
        EXPECT_EQ("Bearer", found->getTokenType());
    }

    Auth stored = *dao_.findByUsersId(3);
    stored.setAccessToken("ya29.second");
    stored.setExpiresIn("");
    save(stored);
    EXPECT_EQ(1, count());
    EXPECT_EQ("ya29.second", dao_.findByUsersId(3)->getAccessToken());
    EXPECT_EQ("", dao_.findByUsersId(3)->getExpiresIn());
}

TEST_F(AuthDAOTest, NullColumnsAndMissingRowsReadEmpty) {
    OtherConnection(path_).exec("INSERT INTO auth(users_id) VALUES(3)");
    const auto found = dao_.findByUsersId(3);
    EXPECT_EQ(1, found->getId());
    EXPECT_EQ("", found->getAccessToken() + found->getExpiresIn() + found->getRefreshToken() +
                      found->getTokenType());

    for (const auto& missing : {dao_.findByUsersId(4), dao_.findById(2)}) {
        ASSERT_NE(nullptr, missing);
        EXPECT_EQ(0, missing->getId());
        EXPECT_EQ(0, missing->getUsersId());
        EXPECT_EQ("", missing->getAccessToken());
    }
}

TEST_F(AuthDAOTest, SecondRowOfAUserIsRefusedWhileOtherUsersAreNotLookedAt) {
    const Auth row = tokens(3, "a");
    save(row);
    save(tokens(8, "other user"));
    EXPECT_EQ("a", dao_.findByUsersId(3)->getAccessToken());
    save(row);
    EXPECT_TRUE(refused<SelectException>([&] { dao_.findByUsersId(3); },
                                         Qmsy::toMs932("2つ以上のデータを取得しました")));
    EXPECT_EQ("other user", dao_.findByUsersId(8)->getAccessToken());
}

TEST_F(AuthDAOTest, Refusals) {
    AuthDAO unopened(PathResolver::getPartPath(PathType::AUTH_DB, "9"));
    const std::string invalid = Qmsy::toMs932("引数が不正です。");
    for (int32_t id : {0, -1}) {
        EXPECT_TRUE(refused<SelectException>([&] { unopened.findByUsersId(id); }, invalid));
        EXPECT_TRUE(refused<SelectException>([&] { unopened.findById(id); }, "ID IS NULL"));
    }
    EXPECT_FALSE(std::filesystem::exists(unopened.getDbPath()));

    save(tokens(3, "kept"));
    Auth missing = tokens(3, "changed");
    for (int32_t id : {0, 2}) {
        missing.setId(id);
        EXPECT_TRUE(refusedAt<UpdateException>([&] { dao_.update(missing); }, invalid,
                                               "jrv/src/AuthDAO", "AuthDAO::update"));
    }
    EXPECT_EQ("kept", dao_.findByUsersId(3)->getAccessToken());

    EXPECT_TRUE(refusedAt<UpdateException>([&] { dao_.remove(0); },
                                           "Remove Invalid argment [id is null]", "jrv/src/AuthDAO",
                                           "AuthDAO::remove"));
    dao_.remove(7);
    EXPECT_EQ(1, count());
    dao_.remove(1);
    EXPECT_EQ(0, count());
}

}  // namespace
