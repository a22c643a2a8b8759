// One row of table session: a user's session id and the key/value contents kept between requests.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "store/AbstractBaseEntity.h"

namespace Qmsy::DB {

// The session row of one user. The session id is the value of the browser's cookie
// "sync_session" and acts as the user's credential: the table keeps only its SHA-256
// digest, so a row read from the table knows the id itself only when it was found by it.
// The contents are stored as one JSON object of strings.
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
    // Sets the stored digest as read from the table; the session id becomes unknown (empty).
    void setSessionIdDigest(const std::string& digest);
    // The digest stored for `sessionId`; empty for the empty id.
    static std::string digestOf(const std::string& sessionId);

    const Contents& getContents() const { return contents_; }
    void setContents(const Contents& contents) { contents_ = contents; }
    // Stores `value` under `key`, replacing an older value.
    void setContent(const std::string& key, const std::string& value);
    bool hasContent(const std::string& key) const;
    // The value under `key`. Throws std::out_of_range for a key that hasContent denies.
    const std::string& getContent(const std::string& key) const;

  private:
    int32_t id_;
    int32_t usersId_;
    std::string sessionId_;
    std::string sessionIdDigest_;
    Contents contents_;
};

}  // namespace Qmsy::DB
