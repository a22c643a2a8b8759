// Fuzz target: the token the OAuth relay sends back through the browser. The input is read
// twice: as the "token" parameter (Base64, deciphered with a relay key, then read as token
// JSON, as the callback reads it) and as the deciphered token JSON itself, which anyone who
// sends the callback a token of their own controls only through the cipher. The JSON is
// parsed, checked for an object and a refusal, and read with and without the refresh token;
// only the refusal may throw, and only its one exception.
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/oauth/OAuthToken.h"
#include "console/oauth/TokenJson.h"
#include "runtime/Cipher.h"
#include "runtime/Exception.h"

namespace {

// A relay key as the lay-outs make them: 16 letters and digits.
constexpr char RELAY_KEY[] = "Fz7kQ2mW9xLp4VbN";

void readTokenJson(const std::string& text) {
    Qmsy::OAuth::TokenJson json;
    if (!json.parse(text) || !json.isObject()) {
        return;
    }
    try {
        json.throwIfRefused();
    } catch (const Qmsy::OAuthException&) {
        // The relay's refusal: the one exception of this reader.
        return;
    }
    for (const bool withRefreshToken : {true, false}) {
        Qmsy::OAuth::OAuthToken token;
        std::string problem;
        json.read(token, withRefreshToken, problem);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    readTokenJson(Qmsy::decryptString(Qmsy::base64Decode(input), RELAY_KEY, false));
    readTokenJson(input);
    return 0;
}
