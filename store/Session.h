// One row of table session: a user's session id and the key/value contents kept between requests.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "store/AbstractBaseEntity.h"

namespace Qmsy::DB {

// The session row of one user. The session id is the value of the browser's cookie
// "sync_session" and acts as the user's credential: the table keeps only its SHA-256
// digest, so a row read from the table knows the id itself only when it was found by it.
// The contents are stored as one JSON object of strings.
//
// Several requests of one session run at once, each with the row as it read it. The row
// therefore remembers what it changed since it was read or stored (markStored): the session
// id, the contents' keys given to setContent or removeContent, or the whole contents given to
// setContents; a save of a stored row writes only those, so a request never puts back what
// another one changed meanwhile.
class Session : public AbstractBaseEntity {
  public:
    // Key/value contents in ascending byte order of the keys.
    using Contents = std::map<std::string, std::string>;

    // Id and users id 0, no session id, empty contents.
    Session();

    int32_t getId() const { return id_; }
    void setId(int32_t id) { id_ = id; }
    int32_t getUsersId() const { return usersId_; }
    void setUsersId(int32_t usersId) { usersId_ = usersId; }

    // The cookie value: set by generateSessionId or setSessionId, or the id the row was
    // found by; empty otherwise. Never logged.
    const std::string& getSessionId() const { return sessionId_; }
    // Sets the session id and its digest (an empty id has the empty digest).
    void setSessionId(const std::string& sessionId);
    // Replaces the session id by a new random version-4 UUID from the operating system's
    // random source, 36 lower-case characters. Throws std::system_error when that source
    // cannot be read.
    void generateSessionId();

    // The stored form of the session id: SHA-256 in lower-case hexadecimal, empty while no
    // id is set.
    const std::string& getSessionIdDigest() const { return sessionIdDigest_; }
    // Sets the stored digest as read from the table (so unchanged); the session id becomes
    // unknown (empty).
    void setSessionIdDigest(const std::string& digest);
    // The digest stored for `sessionId`; empty for the empty id.
    static std::string digestOf(const std::string& sessionId);

    const Contents& getContents() const { return contents_; }
    // Replaces the whole contents: a save writes them whole, dropping the keys they lack.
    void setContents(const Contents& contents);
    // Stores `value` under `key`, replacing an older value: a save writes this key.
    void setContent(const std::string& key, const std::string& value);
    // Removes `key` and its value: a save removes this key (a key the row lacks too).
    void removeContent(const std::string& key);
    // Takes `value` under `key` as the table already holds it: no change for a save.
    void setStoredContent(const std::string& key, const std::string& value);
    bool hasContent(const std::string& key) const;
    // The value under `key`. Throws std::out_of_range for a key that hasContent denies.
    const std::string& getContent(const std::string& key) const;

    // The changes since the row was read or stored: the keys given to setContent or
    // removeContent (the row holds the first, lacks the second), whether
    // setContents replaced the contents, whether the session id differs from the stored one.
    const std::set<std::string>& getChangedKeys() const { return changedKeys_; }
    bool contentsReplaced() const { return contentsReplaced_; }
    bool sessionIdChanged() const { return sessionIdDigest_ != storedDigest_; }
    // The row as the table now holds it: no changes remembered.
    void markStored();

  private:
    int32_t id_;
    int32_t usersId_;
    std::string sessionId_;
    std::string sessionIdDigest_;
    // The digest as read or last stored.
    std::string storedDigest_;
    Contents contents_;
    std::set<std::string> changedKeys_;
    bool contentsReplaced_ = false;
};

}  // namespace Qmsy::DB
