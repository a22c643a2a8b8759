/*
 * Tests HalvernsUserDAO, which keeps account rows with the password column stored in enciphered
 * form. The key comes from a setting in the INI file, or from DEFAULT_PASSWORD_KEY when the
 * setting is absent. Each save reopens the DAO on the test's path, and the stored column is read
 * raw through OtherConnection to compare with Qmsy::encryptString. The tests show that a broken
 * settings file stops password reads and writes rather than falling back to the built-in key. A
 * row read without a usable key keeps and rewrites its stored form, and a password whose cipher
 * would not read back is refused before anything is written.
 */
#include "store/jrv/src/HalvernsUserDAO.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "runtime/Cipher.h"
#include "runtime/Exception.h"
#include "store/PathResolver.h"
#include "store/SqliteException.h"
#include "store/WriteTransaction.h"
#include "tests/store/Refusals.h"
#include "tests/store/StoreFixture.h"

namespace {

using Qmsy::DB::HalvernsUser;
using Qmsy::DB::HalvernsUserDAO;
using Qmsy::DB::SelectException;
using Qmsy::DB::UpdateException;
using QmsyTest::OtherConnection;
using QmsyTest::refused;

// Builds an unsaved row with hv user id 300 + usersId, so users id 4 gives 304, and with
// administrator authority.
HalvernsUser account(int32_t usersId, const std::string& password) {
    HalvernsUser row;
    row.setUsersId(usersId);
    row.setHvUserId(300 + usersId);
    row.setLoginId("taro");
    row.setPassword(password);
    row.setName("\xe5\xb1\xb1\xe7\x94\xb0");  // UTF-8
    row.setMailAddress("taro@example.com");
    row.setRssId("rss-1");
    row.setStoken("stoken-1");
    row.setAuthority(HalvernsUser::AUTHORITY_ADMINISTRATOR);
    return row;
}

class HalvernsUserDAOTest : public QmsyTest::StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        // The DAO is not opened here: save and the tests open it, and the finder test needs an
        // unopened DAO to show that no file is made.
        path_ = PathResolver::getPartPath(PathType::HALVERNS_USER_DB, "4");
    }

    void save(const HalvernsUser& row) {
        // Reopens the DAO before every save, so each save runs on a fresh open of the file.
        dao_.open(path_);
        QmsyTest::saveCommitted(dao_, row);
    }
    std::string storedPassword(int32_t id) {
        OtherConnection other(path_);
        // Reads the raw column, before any deciphering.
        return other.text("SELECT password FROM halverns_user WHERE id=" + std::to_string(id));
    }
    void writeIni(const std::string& contents) {
        // Overwrites the settings file. Later password reads and writes use the new contents
        // without reopening the DAO.
        std::ofstream(PathResolver::getPath(PathType::INI_FILE)) << contents;
    }

    std::string path_;
    HalvernsUserDAO dao_;
};

TEST_F(HalvernsUserDAOTest, RowRoundTripsWithThePasswordEncipheredAtRest) {
    const HalvernsUser row = account(4, "secret-pass");
    save(row);
    EXPECT_EQ(0, row.getId());

    const std::string stored = storedPassword(1);
    EXPECT_NE("secret-pass", stored);
    // With no settings file written, the stored text matches encryptString under
    // DEFAULT_PASSWORD_KEY.
    EXPECT_EQ(Qmsy::encryptString("secret-pass", HalvernsUserDAO::DEFAULT_PASSWORD_KEY, true),
              stored);
    // The plain password must not appear anywhere in the bytes of the database file.
    EXPECT_EQ(std::string::npos, QmsyTest::TempDir::read(path_).find("secret-pass"));

    dao_.open(path_);
    for (const auto& found : {dao_.findByUsersId(4), dao_.findById(1), dao_.findByHvUserId(304)}) {
        EXPECT_EQ(1, found->getId());
        EXPECT_EQ(4, found->getUsersId());
        EXPECT_EQ(304, found->getHvUserId());
        EXPECT_EQ("taro", found->getLoginId());
        EXPECT_EQ("secret-pass", found->getPassword());
        EXPECT_EQ(row.getName(), found->getName());
        EXPECT_EQ("taro@example.com", found->getMailAddress());
        EXPECT_EQ("rss-1", found->getRssId());
        EXPECT_EQ("stoken-1", found->getStoken());
        // AUTHORITY_ADMINISTRATOR reads back as 2.
        EXPECT_EQ(2, found->getAuthority());
        EXPECT_TRUE(found->isAdministrator());
    }
}

TEST_F(HalvernsUserDAOTest, EmptyTableGivesAFreshRow) {
    dao_.open(path_);
    const auto found = dao_.findByUsersId(4);
    // An empty table gives a default row rather than null.
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(0, found->getId());
    EXPECT_EQ(0, found->getUsersId());
    EXPECT_EQ("", found->getLoginId());
    EXPECT_EQ("", found->getPassword());
    EXPECT_EQ(0, found->getAuthority());
}

TEST_F(HalvernsUserDAOTest, EmptyPasswordIsStoredEmpty) {
    save(account(4, ""));
    // An empty password is stored as an empty string, not enciphered.
    EXPECT_EQ("", storedPassword(1));
    dao_.open(path_);
    EXPECT_EQ("", dao_.findByUsersId(4)->getPassword());
}

TEST_F(HalvernsUserDAOTest, SavingANewRowTwiceInsertsTwiceAndTheLowestIdWins) {
    HalvernsUser row = account(4, "first");
    save(row);
    // The row still has id 0 after its first save, so this save inserts again. findByUsersId then
    // meets two rows and gives the one with id 1.
    row.setPassword("second");
    save(row);
    OtherConnection other(path_);
    EXPECT_EQ(2, other.integer("SELECT count(*) FROM halverns_user"));
    dao_.open(path_);
    EXPECT_EQ("first", dao_.findByUsersId(4)->getPassword());
}

TEST_F(HalvernsUserDAOTest, UpdateReplacesEveryColumnAndIgnoresAMissingId) {
    save(account(4, "old"));
    dao_.open(path_);
    HalvernsUser row = *dao_.findByUsersId(4);
    row.setHvUserId(77);
    row.setPassword("new-pass");
    row.setRssId("rss-2");
    row.setStoken("stoken-2");
    row.setAuthority(HalvernsUser::AUTHORITY_USER);
    save(row);

    dao_.open(path_);
    const auto found = dao_.findById(1);
    EXPECT_EQ(77, found->getHvUserId());
    EXPECT_EQ("new-pass", found->getPassword());
    EXPECT_EQ("rss-2", found->getRssId());
    EXPECT_EQ("stoken-2", found->getStoken());
    EXPECT_FALSE(found->isAdministrator());

    // Id 9 does not exist, so this update neither changes nor inserts a row, and the single row
    // keeps login taro.
    row.setId(9);
    row.setLoginId("nobody");
    save(row);
    OtherConnection other(path_);
    EXPECT_EQ(1, other.integer("SELECT count(*) FROM halverns_user"));
    EXPECT_EQ("taro", other.text("SELECT login_id FROM halverns_user"));
}

TEST_F(HalvernsUserDAOTest, PasswordKeyComesFromTheSettingsFile) {
    writeIni("[SETTINGS]\nHALVERNS_USER_PASSWORD_KEY=0123456789abcdefXYZ\n");
    // The setting is 19 characters and getPasswordKey gives it whole, but the cipher uses only its
    // first 16, as the expected stored form shows.
    EXPECT_EQ("0123456789abcdefXYZ", HalvernsUserDAO::getPasswordKey());
    save(account(4, "secret-pass"));
    EXPECT_EQ(Qmsy::encryptString("secret-pass", "0123456789abcdef", true), storedPassword(1));
    dao_.open(path_);
    EXPECT_EQ("secret-pass", dao_.findByUsersId(4)->getPassword());

    // Read under another key, the stored text no longer gives the password.
    writeIni("[SETTINGS]\n");
    EXPECT_EQ(HalvernsUserDAO::DEFAULT_PASSWORD_KEY, HalvernsUserDAO::getPasswordKey());
    EXPECT_NE("secret-pass", dao_.findByUsersId(4)->getPassword());
}

TEST_F(HalvernsUserDAOTest, BrokenSettingsFileNeverGivesTheBuiltInKey) {
    writeIni("[SETTINGS]\nHALVERNS_USER_PASSWORD_KEY=0123456789abcdefXYZ\n");
    save(account(4, "secret-pass"));
    const std::string stored = storedPassword(1);

    // A duplicated line is enough for the parser to refuse the whole file.
    writeIni(
        "[SETTINGS]\nHALVERNS_USER_PASSWORD_KEY=0123456789abcdefXYZ\n"
        "HALVERNS_USER_PASSWORD_KEY=0123456789abcdefXYZ\n");
    dao_.open(path_);
    const auto found = dao_.findByUsersId(4);
    // The row is still found; only asking for its password throws. A new save also throws, without
    // adding a row or altering the stored one.
    EXPECT_THROW(found->getPassword(), Qmsy::QmsyException);
    EXPECT_THROW(save(account(5, "other-pass")), Qmsy::QmsyException);
    EXPECT_EQ(stored, storedPassword(1));
    OtherConnection other(path_);
    EXPECT_EQ(1, other.integer("SELECT count(*) FROM halverns_user"));
}

TEST_F(HalvernsUserDAOTest, APasswordIsDecipheredOnlyWhenAskedFor) {
    writeIni("[SETTINGS]\nHALVERNS_USER_PASSWORD_KEY=0123456789abcdefXYZ\n");
    save(account(4, "secret-pass"));
    const std::string stored = storedPassword(1);

    // Without a usable key the row is still read, and saved again with its stored form as it
    // was; only the password itself cannot be had.
    writeIni("[SETTINGS]\nA=1\nA=2\n");
    dao_.open(path_);
    HalvernsUser row = *dao_.findByUsersId(4);
    // The row carries the raw column as its stored password, so saving it with another rss id
    // writes that stored form back unchanged.
    EXPECT_TRUE(row.hasStoredPassword());
    EXPECT_EQ(stored, row.getStoredPassword());
    EXPECT_EQ("rss-1", row.getRssId());
    row.setRssId("rss-2");
    save(row);
    EXPECT_EQ(stored, storedPassword(1));
    EXPECT_THROW(row.getPassword(), Qmsy::QmsyException);

    // With the key back, the copy deciphers it; a password set replaces the stored form.
    writeIni("[SETTINGS]\nHALVERNS_USER_PASSWORD_KEY=0123456789abcdefXYZ\n");
    EXPECT_EQ("secret-pass", row.getPassword());
    row.setPassword("new-pass");
    // Setting a password drops the stored form, so the next save enciphers new-pass under the key
    // again.
    EXPECT_FALSE(row.hasStoredPassword());
    save(row);
    EXPECT_EQ(Qmsy::encryptString("new-pass", "0123456789abcdef", true), storedPassword(1));
    dao_.open(path_);
    EXPECT_EQ("rss-2", dao_.findByUsersId(4)->getRssId());
}

TEST_F(HalvernsUserDAOTest, PasswordThatWouldNotReadBackIsRefusedAndNothingWritten) {
    // Plain bytes whose cipher starts with a backslash and "0", which unescaping would read
    // as one NUL byte.
    const std::string keystream =
        Qmsy::encryptString(std::string(2, '\0'), HalvernsUserDAO::DEFAULT_PASSWORD_KEY, false);
    std::string plain = {static_cast<char>(keystream[0] ^ '\\'),
                         static_cast<char>(keystream[1] ^ '0')};
    ASSERT_EQ("\\0", Qmsy::encryptString(plain, HalvernsUserDAO::DEFAULT_PASSWORD_KEY, true));

    // Both an insert and an update with that password throw, so the table keeps one row whose
    // password is still kept.
    EXPECT_THROW(save(account(4, plain)), Qmsy::QmsyException);
    save(account(4, "kept"));
    dao_.open(path_);
    HalvernsUser row = *dao_.findByUsersId(4);
    row.setPassword(plain);
    EXPECT_THROW(save(row), Qmsy::QmsyException);

    OtherConnection other(path_);
    EXPECT_EQ(1, other.integer("SELECT count(*) FROM halverns_user"));
    dao_.open(path_);
    EXPECT_EQ("kept", dao_.findByUsersId(4)->getPassword());
}

TEST_F(HalvernsUserDAOTest, FindersRefuseIdsOfZeroOrLessAndRemoveRefusesZero) {
    HalvernsUserDAO unopened(path_);
    // Every finder on the unopened DAO refuses 0 and -1 with the same message, and the file is
    // never created.
    const std::function<void()> finders[] = {
        [&] { unopened.findById(0); },       [&] { unopened.findById(-1); },
        [&] { unopened.findByUsersId(0); },  [&] { unopened.findByUsersId(-1); },
        [&] { unopened.findByHvUserId(0); }, [&] { unopened.findByHvUserId(-1); },
    };
    for (const auto& call : finders) {
        EXPECT_TRUE(refused<SelectException>(call, "ID IS NULL"));
    }
    EXPECT_FALSE(std::filesystem::exists(path_));

    save(account(4, "p"));
    dao_.open(path_);
    EXPECT_TRUE(
        refused<UpdateException>([&] { dao_.remove(0); }, "Remove Invalid argment [id is null]"));
    // Removing an id that does not exist changes nothing. Removing 1 leaves the finder only its
    // default row, with id 0.
    dao_.remove(5);
    EXPECT_EQ(1, dao_.findByUsersId(4)->getId());
    dao_.remove(1);
    EXPECT_EQ(0, dao_.findByUsersId(4)->getId());
}

TEST(HalvernsUserTest, OnlyAuthorityTwoIsAnAdministrator) {
    const struct {
        int32_t authority;
        bool administrator;
    } cases[] = {{0, false}, {1, false}, {2, true}, {3, false}};
    for (const auto& c : cases) {
        HalvernsUser row;
        row.setAuthority(c.authority);
        EXPECT_EQ(c.administrator, row.isAdministrator()) << c.authority;
    }
}

}  // namespace
