/*
 * Checks SessionService, reached as a member of the ServiceManager registry, against the session
 * database it opens on first use. The login helper does what the console does: create the user's
 * row if missing, then give it a new session id, so one row per user keeps its contents across
 * logins. Other tests read one row twice to act as concurrent requests. They check that saves
 * write only changed keys, that replaceContent and changeContent act on the stored value, that the
 * file holds no cookie, and that a save failed under a lock leaves the database writable.
 */
#include "store/SessionService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "store/PathResolver.h"
#include "store/ServiceManager.h"
#include "store/SqliteException.h"
#include "tests/store/StoreFixture.h"

namespace {

using Qmsy::DB::Session;
using Qmsy::Service::ServiceManager;
using Qmsy::Service::SessionService;
using QmsyTest::OtherConnection;

class SessionServiceTest : public QmsyTest::StoreTest {
  protected:
    // The registry holds one service for the process; its database lies under the fixture's
    // directory, as the first test shows.
    SessionService& service() { return ServiceManager::getInstance().getSessionService(); }
    std::string path() { return PathResolver::getPath(PathType::SESSION_DB); }
    int rowCount() { return OtherConnection(path()).integer("SELECT count(*) FROM session"); }

    // What the console's login does with the user's row; returns the new cookie value.
    std::string login(int32_t usersId) {
        // A user without a row is saved once and read back so the row has its stored id. The new
        // session id then replaces the stored digest, so the previous cookie stops matching.
        auto row = service().findByUsersId(usersId);
        if (row->getId() == 0) {
            service().saveSession(*row);
            row = service().findByUsersId(usersId);
        }
        row->generateSessionId();
        service().saveSession(*row);
        return row->getSessionId();
    }
};

TEST_F(SessionServiceTest, IsOneMemberOfTheRegistryThatOpensNothingBeforeUse) {
    EXPECT_EQ(&service(), &ServiceManager::getInstance().getSessionService());
    // Nothing exists until the first find creates the database file.
    EXPECT_FALSE(std::filesystem::exists(dir_.file("qmsy")));
    service().findByUsersId(1);
    EXPECT_TRUE(std::filesystem::exists(dir_.file("qmsy/data/users/session")));
}

TEST_F(SessionServiceTest, MissingRowsCarryTheAskedValue) {
    // Unlike the DAO's zeros, the missing row carries the users id or session id asked for. The
    // refusals of an empty id and of users id 0 still come as SelectException.
    const auto byUser = service().findByUsersId(7);
    EXPECT_EQ(0, byUser->getId());
    EXPECT_EQ(7, byUser->getUsersId());
    EXPECT_EQ("", byUser->getSessionId());
    EXPECT_TRUE(byUser->getContents().empty());

    const auto bySession = service().findBySessionId("unknown-cookie");
    EXPECT_EQ(0, bySession->getId());
    EXPECT_EQ(0, bySession->getUsersId());
    EXPECT_EQ("unknown-cookie", bySession->getSessionId());
    EXPECT_TRUE(bySession->getContents().empty());

    EXPECT_THROW(service().findBySessionId(""), Qmsy::DB::SelectException);
    EXPECT_THROW(service().findByUsersId(0), Qmsy::DB::SelectException);
}

TEST_F(SessionServiceTest, EachLoginReplacesTheIdOfTheUsersOneRowAndKeepsTheContents) {
    // Two logins of user 7 give two cookies but one row; the first cookie stops matching while the
    // row keeps its id and groupInfo. User 8 gets a row of its own.
    const std::string first = login(7);
    EXPECT_EQ(1, rowCount());
    const auto session = service().findBySessionId(first);
    ASSERT_NE(0, session->getId());
    EXPECT_EQ(7, session->getUsersId());
    session->setContent("groupInfo", "tree");
    service().saveSession(*session);

    const std::string second = login(7);
    EXPECT_NE(first, second);
    EXPECT_EQ(1, rowCount());
    EXPECT_EQ(0, service().findBySessionId(first)->getId());
    const auto current = service().findBySessionId(second);
    EXPECT_EQ(session->getId(), current->getId());
    EXPECT_EQ("tree", current->getContent("groupInfo"));

    const std::string other = login(8);
    EXPECT_EQ(2, rowCount());
    EXPECT_EQ(8, service().findBySessionId(other)->getUsersId());
    EXPECT_EQ(7, service().findBySessionId(second)->getUsersId());
}

// Requests of one session run at once, each with the row as it read it: a save writes what
// its row changed and leaves what others stored meanwhile.
TEST_F(SessionServiceTest, ASaveWritesOnlyWhatItsRowChanged) {
    const std::string cookie = login(5);
    {
        const auto seed = service().findBySessionId(cookie);
        seed->setContent("nonce", "first");
        seed->setContent("groupInfo", "old tree");
        service().saveSession(*seed);
    }
    // early and other read the same stored row. other saves a new nonce, and a second login then
    // replaces the session id, all before early saves.
    const auto early = service().findBySessionId(cookie);
    const auto other = service().findBySessionId(cookie);
    other->setContent("nonce", "second");
    service().saveSession(*other);
    const std::string relogin = login(5);

    early->setContent("groupInfo", "new tree");
    early->setContent("added", "1");
    service().saveSession(*early);
    // early changed only groupInfo and added, so its save writes those keys, keeps other's nonce,
    // and leaves the later login's digest instead of writing back the id it read.
    auto stored = service().findBySessionId(relogin);
    ASSERT_NE(0, stored->getId()) << "the later login's id stays";
    EXPECT_EQ(0, service().findBySessionId(cookie)->getId()) << "the older id is not put back";
    EXPECT_EQ((Session::Contents{{"added", "1"}, {"groupInfo", "new tree"}, {"nonce", "second"}}),
              stored->getContents());

    // Once stored, the row writes only what it changes after that.
    early->markStored();
    other->setContent("added", "2");
    service().saveSession(*other);
    early->setContent("groupInfo", "newest tree");
    service().saveSession(*early);
    stored = service().findBySessionId(relogin);
    EXPECT_EQ("2", stored->getContent("added"));
    EXPECT_EQ("newest tree", stored->getContent("groupInfo"));

    // A key removed is removed from the stored row; what another request stored meanwhile
    // stays.
    early->removeContent("groupInfo");
    // other stores added 3 first; early's save then only removes groupInfo, leaving added 3 and
    // nonce second.
    other->setContent("added", "3");
    service().saveSession(*other);
    service().saveSession(*early);
    stored = service().findBySessionId(relogin);
    EXPECT_EQ((Session::Contents{{"added", "3"}, {"nonce", "second"}}), stored->getContents());

    // Contents given whole are written whole.
    stored->setContents({{"only", "this"}});
    service().saveSession(*stored);
    EXPECT_EQ((Session::Contents{{"only", "this"}}),
              service().findBySessionId(relogin)->getContents());
}

// Of the requests that read one value, one replaces it; the others learn that they came late.
TEST_F(SessionServiceTest, ReplaceContentReplacesTheValueItsRowReadOnce) {
    const std::string cookie = login(6);
    {
        const auto seed = service().findBySessionId(cookie);
        seed->setContent("secret", "s0");
        service().saveSession(*seed);
    }
    const auto first = service().findBySessionId(cookie);
    const auto second = service().findBySessionId(cookie);
    // Both read s0. first matches the table, stores s1 and holds s1 as stored. second is now
    // stale, so nothing changes and it keeps s0.
    EXPECT_TRUE(service().replaceContent(*first, "secret", "s1"));
    EXPECT_EQ("s1", first->getContent("secret"));
    EXPECT_TRUE(first->getChangedKeys().empty()) << "held as stored";
    EXPECT_FALSE(service().replaceContent(*second, "secret", "s2"));
    EXPECT_EQ("s0", second->getContent("secret"));
    EXPECT_EQ("s1", service().findBySessionId(cookie)->getContent("secret"));
    EXPECT_TRUE(service().replaceContent(*first, "secret", "s3")) << "its own value again";

    // A key that either side lacks matches nothing; nor does a removed row.
    EXPECT_FALSE(service().replaceContent(*first, "missing", "x"));
    const auto lacking = service().findBySessionId(cookie);
    lacking->setContent("fresh", "f");
    // fresh exists only in this row, not in the table, so there is nothing to compare and nothing
    // is written.
    EXPECT_FALSE(service().replaceContent(*lacking, "fresh", "x"));
    EXPECT_FALSE(service().findBySessionId(cookie)->hasContent("fresh"));
    service().removeSession(first->getId());
    // User 6's only row is gone, so the replace fails and the table is empty.
    EXPECT_FALSE(service().replaceContent(*first, "secret", "s4"));
    EXPECT_EQ(0, rowCount());
}

// A change is made of the value the table holds, not of the one the row read, and stores
// nothing when it says so.
TEST_F(SessionServiceTest, ChangeContentWorksOnTheStoredValue) {
    const std::string cookie = login(7);
    const auto reader = service().findBySessionId(cookie);
    std::vector<std::string> seen;
    // The change gets the stored value, or null for a missing key, and records what it saw; the
    // value it returns is stored and held by the row as stored.
    const auto append = [&](const std::string* stored) -> std::optional<std::string> {
        seen.push_back(stored == nullptr ? "(none)" : *stored);
        return (stored == nullptr ? std::string() : *stored) + "+";
    };
    EXPECT_TRUE(service().changeContent(*reader, "outcome", append)) << "a missing key";
    EXPECT_TRUE(reader->getChangedKeys().empty()) << "held as stored";
    EXPECT_EQ("+", reader->getContent("outcome"));
    const auto other = service().findBySessionId(cookie);
    other->setContent("outcome", "other's");
    service().saveSession(*other);
    // other stored other's meanwhile, so the change sees that, not the reader's +, and stores
    // other's+.
    EXPECT_TRUE(service().changeContent(*reader, "outcome", append));
    EXPECT_EQ("other's+", reader->getContent("outcome"));
    // Returning no value stores nothing and reports false.
    EXPECT_FALSE(service().changeContent(
        *reader, "outcome", [](const std::string*) { return std::optional<std::string>(); }));
    EXPECT_EQ("other's+", service().findBySessionId(cookie)->getContent("outcome"));
    EXPECT_EQ((std::vector<std::string>{"(none)", "other's"}), seen);
    // What the change throws writes nothing.
    EXPECT_THROW(service().changeContent(*reader, "outcome",
                                         [](const std::string*) -> std::optional<std::string> {
                                             throw std::runtime_error("no");
                                         }),
                 std::runtime_error);
    EXPECT_EQ("other's+", service().findBySessionId(cookie)->getContent("outcome"));
    service().removeSession(reader->getId());
    EXPECT_FALSE(service().changeContent(*reader, "outcome", append));
    EXPECT_EQ(2u, seen.size()) << "not asked for a row no longer stored";
    EXPECT_EQ(0, rowCount());
}

TEST_F(SessionServiceTest, SessionFileNeverHoldsACookieValue) {
    std::vector<std::string> cookies;
    // Two logins per user for users 1 to 3 give six cookies; the raw file bytes are searched for
    // each.
    for (int32_t usersId = 1; usersId <= 3; ++usersId) {
        cookies.push_back(login(usersId));
        cookies.push_back(login(usersId));
    }
    const std::string file = QmsyTest::TempDir::read(path());
    ASSERT_FALSE(file.empty());
    for (const std::string& cookie : cookies) {
        EXPECT_EQ(std::string::npos, file.find(cookie)) << cookie;
        // Neither in the text form nor without its dashes.
        std::string bare = cookie;
        bare.erase(std::remove(bare.begin(), bare.end(), '-'), bare.end());
        EXPECT_EQ(std::string::npos, file.find(bare)) << cookie;
    }
}

TEST_F(SessionServiceTest, RemoveEndsTheSession) {
    const std::string cookie = login(4);
    const int32_t id = service().findBySessionId(cookie)->getId();
    // Id 0 is refused; one past the only row is missing and ignored, so the row stays.
    EXPECT_THROW(service().removeSession(0), Qmsy::DB::UpdateException);
    service().removeSession(id + 1);
    EXPECT_EQ(1, rowCount());
    service().removeSession(id);
    EXPECT_EQ(0, service().findBySessionId(cookie)->getId());
    EXPECT_EQ(0, rowCount());
}

TEST_F(SessionServiceTest, FailedSaveLeavesNoLockBehind) {
    const std::string cookie = login(2);
    auto row = service().findBySessionId(cookie);
    row->setContent("k", "v");
    // No retries, so the blocked commit fails at once instead of waiting for the reader.
    setMaxRetries(0);
    {
        // A reader keeps the write from committing.
        OtherConnection reader(path());
        reader.exec("BEGIN TRANSACTION");
        EXPECT_EQ(1, reader.integer("SELECT count(*) FROM session"));
        EXPECT_THROW(service().saveSession(*row), sqlitepp::SqliteException);
        reader.exec("END TRANSACTION");
    }
    // The other program can write at once, and the service again too.
    OtherConnection(path()).exec("UPDATE session SET users_id = 3");
    EXPECT_EQ(0, service().findBySessionId(cookie)->getContents().count("k"));
    service().saveSession(*row);
    EXPECT_EQ("v", service().findBySessionId(cookie)->getContent("k"));
}

}  // namespace
