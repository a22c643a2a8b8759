/*
 * Implements the session row's id handling and content changes. Each setter records, in
 * changedKeys_, contentsReplaced_ or the digests, what a later save must write, and markStored
 * forgets it.
 */
#include "store/Session.h"

#include <boost/uuid/uuid.hpp>
#include <boost/uuid/uuid_io.hpp>

#include "runtime/Secrets.h"

namespace Qmsy::DB {

Session::Session() : id_(0), usersId_(0) {}

void Session::setSessionId(const std::string& sessionId) {
    sessionId_ = sessionId;
    // The digest is kept in step with the id on every set.
    sessionIdDigest_ = digestOf(sessionId);
}

void Session::generateSessionId() {
    boost::uuids::uuid uuid{};
    fillRandom(uuid.data, uuid.size());
    // These two bytes carry the UUID version and variant bits; all other bytes stay random.
    uuid.data[6] = static_cast<uint8_t>((uuid.data[6] & 0x0F) | 0x40);  // version 4
    uuid.data[8] = static_cast<uint8_t>((uuid.data[8] & 0x3F) | 0x80);  // RFC 4122 variant
    setSessionId(boost::uuids::to_string(uuid));
}

void Session::setSessionIdDigest(const std::string& digest) {
    sessionId_.clear();
    sessionIdDigest_ = digest;
    // storedDigest_ is set too, so sessionIdChanged is false for a row just read.
    storedDigest_ = digest;
}

std::string Session::digestOf(const std::string& sessionId) {
    if (sessionId.empty()) {
        return std::string();
    }
    return digestHex(sessionId);
}

void Session::setContents(const Contents& contents) {
    contents_ = contents;
    contentsReplaced_ = true;
}

void Session::setContent(const std::string& key, const std::string& value) {
    contents_[key] = value;
    changedKeys_.insert(key);
}

void Session::removeContent(const std::string& key) {
    contents_.erase(key);
    changedKeys_.insert(key);
}

void Session::setStoredContent(const std::string& key, const std::string& value) {
    contents_[key] = value;
    // Erasing the key undoes an earlier setContent or removeContent of it, since the value now
    // matches the table.
    changedKeys_.erase(key);
}

void Session::markStored() {
    storedDigest_ = sessionIdDigest_;
    changedKeys_.clear();
    contentsReplaced_ = false;
}

bool Session::hasContent(const std::string& key) const {
    return contents_.count(key) != 0;
}

const std::string& Session::getContent(const std::string& key) const {
    return contents_.at(key);
}

}  // namespace Qmsy::DB
