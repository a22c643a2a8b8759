// The MD5 digest (RFC 1321) of the program's small utility namespace.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace clx {

// Feed bytes with update, close with finish, read the digest with hexDigest. MD5
// only identifies (generated UIDs); it protects nothing. Not copyable.
class md5 {
  public:
    md5();
    md5(const md5&) = delete;
    md5& operator=(const md5&) = delete;
    virtual ~md5();

    // Adds `length` bytes at `data` to the digested text.
    void update(const void* data, std::size_t length);
    void update(const std::string& text) { update(text.data(), text.size()); }
    // Pads and closes the text; the digest then holds its MD5. The next update
    // starts a new text.
    void finish();
    // The 16 digest bytes of the last finish, each as two lower-case hexadecimal
    // digits (32 characters); zeros before the first finish.
    std::string hexDigest() const;

  private:
    struct Hash;
    std::unique_ptr<Hash> hash_;
    std::array<uint8_t, 16> digest_;
};

}  // namespace clx
