/*
 * Checks the Session row: an empty default, generated session ids in version 4 UUID form that
 * carry their SHA-256 digest, setters that keep id and digest from disagreeing, and the map of
 * named contents with the set of keys changed since markStored.
 */
#include "store/Session.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <stdexcept>

namespace {

using Qmsy::DB::Session;

TEST(SessionTest, NewRowIsEmpty) {
    const Session row;
    EXPECT_EQ(0, row.getId());
    EXPECT_EQ(0, row.getUsersId());
    EXPECT_EQ("", row.getSessionId());
    EXPECT_EQ("", row.getSessionIdDigest());
    EXPECT_TRUE(row.getContents().empty());
}

TEST(SessionTest, GeneratedIdsAreRandomVersion4UuidsInLowerCase) {
    // Lowercase hex only; the third group must begin with 4 and the fourth with 8, 9, a or b.
    const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<std::string> ids;
    // Digits seen per position: a position stuck at one value would mean a byte not drawn.
    std::set<char> seen[36];
    Session row;
    for (int i = 0; i < 500; ++i) {
        row.generateSessionId();
        const std::string& id = row.getSessionId();
        ASSERT_EQ(36u, id.size());
        ASSERT_TRUE(std::regex_match(id, form)) << id;
        EXPECT_EQ(Session::digestOf(id), row.getSessionIdDigest());
        ids.insert(id);
        for (std::size_t p = 0; p < id.size(); ++p) {
            seen[p].insert(id[p]);
        }
    }
    EXPECT_EQ(500u, ids.size());
    for (std::size_t p = 0; p < 36; ++p) {
        // Positions count from 0: 8, 13, 18 and 23 hold the dashes, 14 the fixed 4 and 19 one of
        // four variant digits. Over 500 random draws every other position should reach all 16 hex
        // digits.
        const std::size_t expected = p == 8 || p == 13 || p == 18 || p == 23 ? 1  // "-"
                                     : p == 14                               ? 1  // "4"
                                     : p == 19                               ? 4  // 8, 9, a, b
                                                                             : 16;
        EXPECT_EQ(expected, seen[p].size()) << "position " << p + 1;
    }
}

TEST(SessionTest, DigestIsLowerCaseSha256OfTheId) {
    EXPECT_EQ("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
              Session::digestOf("abc"));
    // An empty id gets an empty digest rather than the hash of no bytes.
    EXPECT_EQ("", Session::digestOf(""));

    Session row;
    row.setSessionId("abc");
    EXPECT_EQ("abc", row.getSessionId());
    EXPECT_EQ(Session::digestOf("abc"), row.getSessionIdDigest());
    // Setting a digest alone clears the id, and setting an empty id below clears the digest.
    row.setSessionIdDigest("00ff");
    EXPECT_EQ("", row.getSessionId());
    EXPECT_EQ("00ff", row.getSessionIdDigest());
    row.setSessionId("");
    EXPECT_EQ("", row.getSessionIdDigest());
}

TEST(SessionTest, ContentEntries) {
    Session row;
    EXPECT_FALSE(row.hasContent("groupInfo"));
    EXPECT_THROW(row.getContent("groupInfo"), std::out_of_range);

    row.setContent("groupInfo", "old");
    row.setContent("groupInfo", "new");
    // The empty string is accepted as a key, so with the replaced groupInfo two entries remain.
    row.setContent("", "empty key");
    EXPECT_TRUE(row.hasContent("groupInfo"));
    EXPECT_EQ("new", row.getContent("groupInfo"));
    EXPECT_EQ(2u, row.getContents().size());

    // setContents replaces the whole map instead of merging into it.
    row.setContents({{"x", "1"}});
    EXPECT_FALSE(row.hasContent("groupInfo"));
    EXPECT_EQ("1", row.getContent("x"));

    // A key removed is a change a save writes, also one the row lacked.
    row.markStored();
    row.removeContent("x");
    row.removeContent("never");
    EXPECT_FALSE(row.hasContent("x"));
    EXPECT_TRUE(row.getContents().empty());
    // Removing a key the row never had still records it as changed.
    EXPECT_EQ((std::set<std::string>{"never", "x"}), row.getChangedKeys());
}

}  // namespace
