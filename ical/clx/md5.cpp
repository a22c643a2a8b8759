/*
 * Keeps the Crypto++ MD5 state behind the opaque Hash, so the header needs no Crypto++ include;
 * update feeds it, finish writes the 16 bytes into digest_, and hexDigest formats them.
 */
#include "ical/clx/md5.h"

// Crypto++ declares its MD5 in the Weak namespace only when this is defined before the include.
#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <cryptopp/md5.h>

#include "runtime/Secrets.h"

namespace clx {

struct md5::Hash {
    CryptoPP::Weak::MD5 state;
};

md5::md5() : hash_(std::make_unique<Hash>()), digest_{} {}

md5::~md5() = default;

void md5::update(const void* data, std::size_t length) {
    hash_->state.Update(static_cast<const CryptoPP::byte*>(data), length);
}

void md5::finish() {
    static_assert(CryptoPP::Weak::MD5::DIGESTSIZE == 16, "MD5 digests are 16 bytes");
    hash_->state.Final(digest_.data());
}

std::string md5::hexDigest() const {
    return Qmsy::lowerHex(digest_.data(), digest_.size());
}

}  // namespace clx
