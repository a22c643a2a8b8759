/*
 * Checks the user-settings DAO against a per-part SQLite file. Rows are written through the DAO
 * and read back both through it and through a second connection that sees only committed rows. The
 * fixture opens the DAO on the part path for "2", and the save helper commits each write inside a
 * transaction. The tests pin down the stored JSON bytes and the fallback when the stored setting
 * is missing or unreadable. They also cover what the finders return when nothing matches, and
 * which saves insert, update or do nothing.
 */
#include "store/jrv/src/UserSettingsDAO.h"

#include <gtest/gtest.h>

#include "store/PathResolver.h"
#include "store/WriteTransaction.h"
#include "tests/store/StoreFixture.h"

namespace {

using Qmsy::DB::UserSettings;
using Qmsy::DB::UserSettingsDAO;
using QmsyTest::OtherConnection;

class UserSettingsDAOTest : public QmsyTest::StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        path_ = PathResolver::getPartPath(PathType::USER_SETTINGS_DB, "2");
        dao_.open(path_);
    }

    void save(const UserSettings& row) { QmsyTest::saveCommitted(dao_, row); }
    static UserSettings settings(int32_t usersId, const std::string& zone) {
        UserSettings row;
        row.setUsersId(usersId);
        row.setTimezone(zone);
        return row;
    }

    std::string path_;
    UserSettingsDAO dao_;
};

TEST_F(UserSettingsDAOTest, KualaLumpurIsStoredAsTheExactJsonBytes) {
    save(settings(2, "Asia/Kuala_Lumpur"));
    OtherConnection other(path_);
    // The solidus in the zone is written escaped, so the column holds these exact bytes rather
    // than the plain zone text.
    EXPECT_EQ(R"({"timezone":"Asia\/Kuala_Lumpur"})",
              other.text("SELECT setting FROM user_settings"));
    EXPECT_EQ(2, other.integer("SELECT users_id FROM user_settings"));

    const auto found = dao_.findByUsersId(2);
    EXPECT_EQ(1, found->getId());
    EXPECT_EQ(2, found->getUsersId());
    EXPECT_EQ("Asia/Kuala_Lumpur", found->getTimezone());
    EXPECT_EQ("Asia/Kuala_Lumpur", dao_.findById(1)->getTimezone());
}

TEST_F(UserSettingsDAOTest, StoredSettingsFallBackAsTheyMust) {
    const struct {
        const char* setting;  // SQL literal
        const char* zone;
    } cases[] = {
        {"NULL", "Asia/Tokyo"},
        {"''", "Asia/Tokyo"},
        {"'not json'", "Asia/Tokyo"},
        {"'{}'", "Asia/Tokyo"},
        {"'{\"timezone\":\"Europe/Paris\"}'", "Europe/Paris"},
        {"'{\"timezone\":\"Asia\\/Kuching\"}'", "Asia/Kuching"},
    };
    int32_t usersId = 10;
    {
        OtherConnection other(path_);
        for (const auto& c : cases) {
            other.exec("INSERT INTO user_settings(users_id, setting) VALUES(" +
                       std::to_string(usersId++) + ", " + c.setting + ")");
        }
    }
    usersId = 10;
    for (const auto& c : cases) {
        const auto found = dao_.findByUsersId(usersId++);
        // A nonzero id shows that each row was found, even when its setting fell back to the
        // default zone.
        EXPECT_NE(0, found->getId());
        EXPECT_EQ(c.zone, found->getTimezone()) << c.setting;
    }
    // A zone outside the list is read as it is, labelled and offset as Japan.
    const auto paris = dao_.findByUsersId(14);
    EXPECT_EQ(9, paris->getUtcOffsetHours());
}

TEST_F(UserSettingsDAOTest, EmptyTableAndAnyIdGiveTheFreshRow) {
    // Even with no rows, both finders return a row rather than null, for ids 0 and -1 too,
    // carrying id 0, users id 0 and the default zone.
    for (int32_t id : {2, 0, -1}) {
        for (const auto& found : {dao_.findByUsersId(id), dao_.findById(id)}) {
            ASSERT_NE(nullptr, found);
            EXPECT_EQ(0, found->getId());
            EXPECT_EQ(0, found->getUsersId());
            EXPECT_EQ("Asia/Tokyo", found->getTimezone());
        }
    }
}

TEST_F(UserSettingsDAOTest, SecondRowOfAUserIsPassedOver) {
    const UserSettings row = settings(2, "Asia/Bangkok");
    save(row);
    save(settings(2, "Asia/Kuching"));
    // The saved row still has id 0; the id given to the new row on insert does not appear in it.
    EXPECT_EQ(0, row.getId());
    const auto found = dao_.findByUsersId(2);
    EXPECT_EQ(1, found->getId());
    EXPECT_EQ("Asia/Bangkok", found->getTimezone());
}

TEST_F(UserSettingsDAOTest, UpdateWritesInPlaceAndAMissingIdChangesNothing) {
    save(settings(2, "Asia/Bangkok"));
    UserSettings row = *dao_.findByUsersId(2);
    row.setTimezone("Asia/Kuching");
    save(row);
    EXPECT_EQ("Asia/Kuching", dao_.findById(1)->getTimezone());

    // Id 5 matches no row, so this save neither updates nor inserts: the count stays 1 and the
    // Kuching setting survives.
    row.setId(5);
    row.setTimezone("Asia/Tokyo");
    save(row);
    OtherConnection other(path_);
    EXPECT_EQ(1, other.integer("SELECT count(*) FROM user_settings"));
    EXPECT_EQ(R"({"timezone":"Asia\/Kuching"})", other.text("SELECT setting FROM user_settings"));

    // Ids 0 and -1 go to remove without an exception here, and only removing id 1 empties the
    // table.
    dao_.remove(0);
    dao_.remove(-1);
    dao_.remove(1);
    EXPECT_EQ(0, other.integer("SELECT count(*) FROM user_settings"));
}

}  // namespace
