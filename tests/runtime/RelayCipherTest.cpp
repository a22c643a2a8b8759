// The runtime cipher and the OAuth relay stand-in's (python3-cryptography) agree on the
// relay's state and token texts, both ways.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "runtime/Cipher.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

using Qmsy::base64Decode;
using Qmsy::base64Encode;
using Qmsy::decryptString;
using Qmsy::encryptString;

namespace {

const std::string KEY = "k3Y-0f_theRelay!";

// Texts of one byte, of one AES block and a byte more, of a Base64 text longer than one
// 72-character line, and with the bytes that percent-encoding and line handling meet.
const std::string TEXTS[] = {
    "x",
    "http://h:1/?page=cs",
    std::string(17, 'B'),
    "https://console.example.test:8443/cgi-bin/hvtm/zezoda.did?page=acs&uid=12&n=q1w2e3r4",
    "+/=\n\r\xE3\x81\x82",
    std::string("nul\0inside", 10),
    R"({"access_token":"ya29.a","expires_in":3600,"token_type":"Bearer","refresh_token":"1//r"})",
};

class RelayCipherTest : public ::testing::Test {
  protected:
    // The relay stand-in's encipher or decipher command on `input`.
    std::string relay(const std::string& command, const std::string& input) {
        const QmsyTest::ChildResult result = QmsyTest::runChild(
            {QMSY_PYTHON, QMSY_RELAY_STANDIN, command, "--key-file", keyFile_}, input);
        EXPECT_EQ(0, result.status) << command;
        return result.output;
    }

    QmsyTest::TempDir dir_;
    const std::string keyFile_ = dir_.write("key", KEY);
};

// A state as the console writes it: enciphered, Base64, line ends removed.
std::string stateOf(const std::string& plain) {
    std::string text = base64Encode(encryptString(plain, KEY, false));
    text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

// A token as the console reads it: Base64 decoded, then deciphered.
std::string plainOf(const std::string& token) {
    return decryptString(base64Decode(token), KEY, false);
}

TEST_F(RelayCipherTest, TheRelayDeciphersTheConsolesStates) {
    for (const std::string& text : TEXTS) {
        const std::string state = stateOf(text);
        EXPECT_EQ(std::string::npos, state.find('\n'));
        EXPECT_EQ(text, relay("decipher", state)) << text;
    }
    // 20 bytes give 20 bytes of ciphertext and 28 Base64 characters.
    EXPECT_EQ(28u, stateOf(std::string(20, 'u')).size());
}

TEST_F(RelayCipherTest, TheConsoleDeciphersTheRelaysTokens) {
    for (const std::string& text : TEXTS) {
        const std::string token = relay("encipher", text);
        EXPECT_EQ(stateOf(text), token) << text;
        EXPECT_EQ(text, plainOf(token)) << text;
    }
}

}  // namespace
