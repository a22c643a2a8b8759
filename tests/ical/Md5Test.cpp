// The MD5 digest behind generated UIDs, against RFC 1321's test suite and md5sum.
#include "ical/clx/md5.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

namespace {

// Makes one update, then finish, then reads the hex text; the check after the table shows that the
// hex text read before finish is not a digest.
std::string digestOf(const std::string& text) {
    clx::md5 digest;
    digest.update(text);
    digest.finish();
    return digest.hexDigest();
}

TEST(Md5Test, MatchesTheRfc1321TestSuite) {
    const struct {
        const char* text;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"1234567890123456789012345678901234567890123456789012345678901234567890"
         "1234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.digest, digestOf(c.text)) << c.text;
    }
    // A digest that was never fed and never finished reads as 32 zeros.
    clx::md5 unused;
    EXPECT_EQ(std::string(32, '0'), unused.hexDigest());
}

TEST(Md5Test, AgreesWithMd5sumOverPiecesOfAnySize) {
    std::mt19937 random(20240601);
    std::string data;
    // The fixed seed gives the same 100000 bytes on every run.
    for (int i = 0; i < 100000; ++i) {
        data += static_cast<char>(random() & 0xFF);
    }
    QmsyTest::TempDir dir;
    const std::string path = dir.write("data.bin", data);
    const QmsyTest::ChildResult md5sum = QmsyTest::runChild({"md5sum", path});
    ASSERT_EQ(0, md5sum.status) << md5sum.errors;
    ASSERT_LE(32u, md5sum.output.size());
    // md5sum prints the hex digest first, so its first 32 characters are the expected value; the
    // size check above keeps substr from coming up short.
    const std::string expected = md5sum.output.substr(0, 32);

    EXPECT_EQ(expected, digestOf(data));
    // Fed in uneven pieces across the 64-byte blocks.
    clx::md5 pieces;
    std::size_t pos = 0;
    // Sizes run 1, 8, 57, 7, 50 and on, always between 1 and 131, so pieces both stay inside a
    // block and cross block edges; by 1 + 8 + 57 = 66 bytes the first edge is passed.
    for (std::size_t size = 1; pos < data.size(); size = size * 7 % 131 + 1) {
        const std::size_t take = std::min(size, data.size() - pos);
        pieces.update(data.data() + pos, take);
        pos += take;
    }
    pieces.finish();
    EXPECT_EQ(expected, pieces.hexDigest());
    // After finish, a new text starts.
    pieces.update("abc", 3);
    pieces.finish();
    // This matches the table's "abc" digest, so nothing of the 100000 bytes carries over after
    // finish.
    EXPECT_EQ("900150983cd24fb0d6963f7d28e17f72", pieces.hexDigest());
}

}  // namespace
