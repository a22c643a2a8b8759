/*
 * Tests CalendarLinkDAO, whose rows pair a link id and type with a pear id and type for one user,
 * against a database opened in SetUp. The link helper saves a row whose pear type is the other of
 * the two type strings. linkIds reads every row back through findAll, so the table is checked
 * through the DAO itself. OtherConnection is used only to read raw columns or change them. The
 * tests cover exact matching of ids holding quotes and commas, lists longer than SQLite's
 * host-parameter limit, how user, type and start time narrow each query, and the message and
 * location of each refusal.
 */
#include "store/jrv/src/CalendarLinkDAO.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <functional>

#include "store/PathResolver.h"
#include "store/SqliteException.h"
#include "store/WriteTransaction.h"
#include "tests/store/Refusals.h"
#include "tests/store/StoreFixture.h"

namespace {

using Qmsy::DB::CalendarLink;
using Qmsy::DB::CalendarLinkDAO;
using Qmsy::DB::SelectException;
using Qmsy::DB::UpdateException;
using QmsyTest::OtherConnection;
using QmsyTest::refused;
using QmsyTest::refusedAt;
using Ids = std::vector<std::string>;

// Message shared by every refused remove and update below, whatever the bad argument was.
constexpr char INVALID_ID[] = "remove invalid argment [id is null]";
constexpr char HV[] = "HALVERNS";
constexpr char ICS[] = "ICALENDAR";

// Ids that would change a statement if they were written into it.
const Ids AWKWARD = {"a'b", "a\"b", "a,b", "link_id", "a') OR ('1'='1"};

class CalendarLinkDAOTest : public QmsyTest::StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        path_ = PathResolver::getPartPath(PathType::CALENDAR_LINK_DB, "1");
        dao_.open(path_);
    }

    void save(const CalendarLink& row) { QmsyTest::saveCommitted(dao_, row); }
    // Saves one row at once. startTz and usersId have defaults, so most calls differ only in ids
    // and type.
    void link(const std::string& linkId, const std::string& linkType, const std::string& pearId,
              const std::string& startTz = "20140101T000000", int32_t usersId = 1) {
        CalendarLink row;
        row.setStatus(1);
        row.setUsersId(usersId);
        row.setLinkId(linkId);
        row.setLinkType(linkType);
        row.setPearId(pearId);
        // The pear type is always the other of HV and ICS, so an HV link points at an ICS pear and
        // the reverse.
        row.setPearType(linkType == HV ? ICS : HV);
        row.setUpdateTz("20140102T000000");
        row.setStartTz(startTz);
        row.setEndTz("20140103T000000");
        save(row);
    }
    // The link ids of every row, sorted.
    Ids linkIds() {
        Ids ids;
        const auto rows = dao_.findAll();
        for (const CalendarLink& row : *rows) {
            ids.push_back(row.getLinkId());
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // Sorts a copy, so comparisons do not depend on the order in which rows come back.
    static Ids sorted(Ids ids) {
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    std::string path_;
    CalendarLinkDAO dao_;
};

TEST_F(CalendarLinkDAOTest, RowRoundTripsAndEmptyTextsStayTexts) {
    link("L1", HV, "P1");
    // A row with only users id set. Its texts must be stored as empty strings and its version as
    // NULL, which the raw query at the end checks.
    CalendarLink empty;
    empty.setUsersId(1);
    save(empty);
    // save does not hand the new id back to the caller's row.
    EXPECT_EQ(0, empty.getId());

    const auto found = dao_.findByLinkId(1, HV, "L1");
    EXPECT_EQ(1, found->getId());
    EXPECT_EQ(1, found->getStatus());
    EXPECT_EQ(1, found->getUsersId());
    EXPECT_EQ("L1", found->getLinkId());
    EXPECT_EQ(HV, found->getLinkType());
    EXPECT_EQ("P1", found->getPearId());
    EXPECT_EQ(ICS, found->getPearType());
    EXPECT_EQ("20140102T000000", found->getUpdateTz());
    EXPECT_EQ("20140101T000000", found->getStartTz());
    EXPECT_EQ("20140103T000000", found->getEndTz());
    EXPECT_EQ(0, found->getVersionNo());
    EXPECT_EQ("L1", dao_.findById(1)->getLinkId());

    OtherConnection other(path_);
    // Row 2 must hold empty texts rather than NULL, with version_no left NULL.
    EXPECT_EQ(1, other.integer("SELECT count(*) FROM calendar_link WHERE version_no IS NULL AND "
                               "id=2 AND link_id='' AND update_tz='' AND end_tz=''"));
}

TEST_F(CalendarLinkDAOTest, SingleRowFindersTakeAnyArgumentAndRefuseASecondRow) {
    // findById takes 0, negative and missing ids alike and answers with a default row whose id is
    // 0.
    for (int32_t id : {0, -1, 5}) {
        const auto found = dao_.findById(id);
        ASSERT_NE(nullptr, found);
        EXPECT_EQ(0, found->getId());
    }
    EXPECT_EQ(0, dao_.findByLinkId(1, HV, "L1")->getId());
    link("L1", HV, "P1");
    // Two rows now share user 1, type HV and link L1, so findByLinkId refuses with an empty
    // message. The single ICS row is still found, and user 2 has none.
    link("L1", HV, "P2");
    link("L1", ICS, "P3");
    EXPECT_TRUE(refused<SelectException>([&] { dao_.findByLinkId(1, HV, "L1"); }, ""));
    EXPECT_EQ("P3", dao_.findByLinkId(1, ICS, "L1")->getPearId());
    EXPECT_EQ(0, dao_.findByLinkId(2, ICS, "L1")->getId());
}

TEST_F(CalendarLinkDAOTest, LinksAreFollowedInBothDirections) {
    link("A", HV, "X");
    link("X", ICS, "B");
    link("B", HV, "X");          // yields B from the first half too
    link("C", ICS, "X");         // another type
    link("D", HV, "X", "t", 2);  // another user
    Ids ids = {"kept"};
    // X is matched as the pear of user 1's HV links, giving A and B, and as an ICS link id, giving
    // its pear B. B comes out once, and C (an ICS link to X) and D (user 2) are left out.
    dao_.findLinkedIds(1, HV, ICS, "X", ids);
    ASSERT_FALSE(ids.empty());
    // The entry already in the vector stays first, so results are appended rather than replacing
    // it.
    EXPECT_EQ("kept", ids.front());
    EXPECT_EQ((Ids{"A", "B", "kept"}), sorted(ids));

    Ids linkIdsOfType = {"kept"};
    link("A", HV, "Y");
    // A now has two HV rows but is listed once; D belongs to user 2 and is left out.
    dao_.findLinkIds(1, HV, linkIdsOfType);
    EXPECT_EQ((Ids{"A", "B", "kept"}), sorted(linkIdsOfType));

    // Of user 1's HV rows, A's and B's have pear X; the new A row points at Y.
    const auto byPear = dao_.findByPearId(1, HV, "X");
    ASSERT_EQ(2u, byPear->size());
    EXPECT_TRUE(dao_.findByPearId(1, HV, "Z")->empty());
}

TEST_F(CalendarLinkDAOTest, AwkwardIdsAreMatchedExactly) {
    link("a", HV, "a");
    link("b", HV, "b");
    // Each awkward id is saved as both link and pear of its own row, next to plain rows a and b
    // that a widened match would also catch.
    for (const std::string& id : AWKWARD) {
        link(id, HV, id);
    }
    const Ids everything = linkIds();
    for (const std::string& id : AWKWARD) {
        EXPECT_EQ(id, dao_.findByLinkId(1, HV, id)->getLinkId()) << id;
        const auto byPear = dao_.findByPearId(1, HV, id);
        ASSERT_EQ(1u, byPear->size()) << id;
        EXPECT_EQ(id, (*byPear)[0].getPearId());
        Ids linked;
        dao_.findLinkedIds(1, HV, HV, id, linked);
        EXPECT_EQ((Ids{id}), linked) << id;
        // A one-element list must match only its exact id, whatever characters it holds.
        EXPECT_TRUE(dao_.existsByLinkIds(1, {id}, "20140101T000000")) << id;
    }
    // Neither a prefix nor a comma list that could split into a, b and c may match any row.
    EXPECT_FALSE(dao_.existsByLinkIds(1, {"a'"}, "20140101T000000"));
    EXPECT_FALSE(dao_.existsByLinkIds(1, {"a,b,c"}, "20140101T000000"));

    // Only rows whose whole link id or pear id equals an argument go; a, b and the quote ids must
    // survive.
    dao_.removeByLinkId(1, HV, Ids{"a,b", "link_id"});
    dao_.removeByPearId(1, HV, "a') OR ('1'='1");
    Ids left = everything;
    for (const char* gone : {"a,b", "link_id", "a') OR ('1'='1"}) {
        // Each removed id is certain to be in everything, since the loop above saved it.
        left.erase(std::find(left.begin(), left.end(), gone));
    }
    EXPECT_EQ(left, linkIds());
}

TEST_F(CalendarLinkDAOTest, ExistsByLinkIdsLooksAtTheUserAndTheStartTime) {
    link("L1", HV, "P1", "start-1");
    link("L2", HV, "P2", "start-2", 2);
    EXPECT_FALSE(dao_.existsByLinkIds(1, {}, "start-1"));
    EXPECT_TRUE(dao_.existsByLinkIds(1, {"L0", "L1"}, "start-1"));
    EXPECT_FALSE(dao_.existsByLinkIds(1, {"L1"}, "start-2"));
    EXPECT_FALSE(dao_.existsByLinkIds(1, {"L2"}, "start-2"));
    EXPECT_TRUE(dao_.existsByLinkIds(2, {"L2"}, "start-2"));
}

TEST_F(CalendarLinkDAOTest, ListsLongerThanOneStatementTakesGiveTheSameAnswer) {
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(":memory:", &db));
    // A negative new value makes sqlite3_limit only report the current limit, read here from a
    // throwaway in-memory database.
    const int limit = sqlite3_limit(db, SQLITE_LIMIT_VARIABLE_NUMBER, -1);
    sqlite3_close(db);

    Ids many;
    // Ten more ids than one statement can take as parameters, so the DAO must cope with a list
    // larger than that limit.
    for (int i = 0; i < limit + 10; ++i) {
        many.push_back("id-" + std::to_string(i));
    }
    const std::string first = many.front();
    const std::string last = many.back();
    // The first and last ids sit at opposite ends of the list with different start times, so both
    // ends must be searched. The row named other has pear last.
    link(first, HV, first);
    link(last, HV, last, "other start");
    link("other", HV, last);

    // As long as many but matching nothing.
    const Ids none(many.size(), "missing");
    EXPECT_TRUE(dao_.existsByLinkIds(1, many, "20140101T000000"));
    EXPECT_TRUE(dao_.existsByLinkIds(1, many, "other start"));
    EXPECT_FALSE(dao_.existsByLinkIds(1, none, "20140101T000000"));
    // User 2 has none of these rows, so the user narrows even a long list.
    EXPECT_FALSE(dao_.existsByLinkIds(2, many, "other start"));

    // A list with no matches removes nothing. Removing many then takes first and last but keeps
    // other, whose link id is not in it.
    dao_.removeByLinkId(1, HV, none);
    EXPECT_EQ((Ids{first, last, "other"}), sorted(linkIds()));
    dao_.removeByLinkId(1, HV, many);
    EXPECT_EQ((Ids{"other"}), linkIds());

    link(first, HV, first);
    // Both first's new row and other, whose pear last is at the end of the list, are removed by
    // pear id.
    dao_.removeByPearId(1, HV, many);
    EXPECT_TRUE(linkIds().empty());
}

TEST_F(CalendarLinkDAOTest, RemovesAndTheirRefusals) {
    // A row with empty link and pear ids: the empty-string overload removes it below, while an
    // empty list is refused.
    link("", HV, "");
    link("L1", HV, "P1");
    link("L2", ICS, "P2");
    link("L3", HV, "P3", "t", 2);
    // Empty id lists and ids of 0 are refused with the shared message and each method's location
    // strings.
    EXPECT_TRUE(refusedAt<UpdateException>([&] { dao_.removeByLinkId(1, HV, Ids{}); }, INVALID_ID,
                                           "jrv/src/CalendarLinkDAO",
                                           "CalendarLinkDAO::removeByLinkId"));
    EXPECT_TRUE(refusedAt<UpdateException>([&] { dao_.removeByPearId(1, HV, Ids{}); }, INVALID_ID,
                                           "jrv/src/CalendarLinkDAO",
                                           "CalendarLinkDAO::removeByPearId"));
    EXPECT_TRUE(refusedAt<UpdateException>([&] { dao_.remove(0); }, INVALID_ID,
                                           "jrv/src/CalendarLinkDAO", "CalendarLinkDAO::remove"));
    EXPECT_TRUE(refusedAt<UpdateException>([&] { dao_.removeByUsersId(0); }, INVALID_ID,
                                           "jrv/src/CalendarLinkDAO",
                                           "CalendarLinkDAO::removeByUsersId"));

    // An empty string is a valid single id and removes only the first row.
    dao_.removeByLinkId(1, HV, std::string());
    EXPECT_EQ((Ids{"L1", "L2", "L3"}), linkIds());
    // A type other than the row's and a user with no rows both match nothing.
    dao_.removeByPearId(1, ICS, "P1");  // another type
    dao_.removeByUsersId(7);
    EXPECT_EQ((Ids{"L1", "L2", "L3"}), linkIds());
    // Ids follow insertion order, so 2 is L1's row. Removing users id 1 then takes L2 and leaves
    // user 2's L3.
    dao_.remove(2);
    EXPECT_EQ((Ids{"L2", "L3"}), linkIds());
    dao_.removeByUsersId(1);
    EXPECT_EQ((Ids{"L3"}), linkIds());
}

TEST_F(CalendarLinkDAOTest, UpdateWritesInPlaceAndRefusesAMissingRow) {
    link("L1", HV, "P1");
    // The row read back carries version 6 and is saved with 1, yet 6 stays stored, so update does
    // not write the version number.
    OtherConnection(path_).exec("UPDATE calendar_link SET version_no=6");
    CalendarLink row = *dao_.findById(1);
    row.setPearId("P9");
    row.setVersionNo(1);
    save(row);
    EXPECT_EQ("P9", dao_.findById(1)->getPearId());
    EXPECT_EQ(6, dao_.findById(1)->getVersionNo());

    CalendarLink fresh;
    fresh.setLinkId("new");
    // update refuses id 0 and a missing id 5 alike and changes nothing, while save of the same row
    // with id 0 inserts it.
    EXPECT_TRUE(refusedAt<UpdateException>([&] { dao_.update(fresh); }, INVALID_ID,
                                           "jrv/src/CalendarLinkDAO", "CalendarLinkDAO::update"));
    fresh.setId(5);
    EXPECT_TRUE(refused<UpdateException>([&] { dao_.update(fresh); }, INVALID_ID));
    EXPECT_EQ((Ids{"L1"}), linkIds());
    fresh.setId(0);
    save(fresh);
    // The caller's row keeps id 0 after the insert.
    EXPECT_EQ(0, fresh.getId());
    EXPECT_EQ((Ids{"L1", "new"}), linkIds());
}

}  // namespace
