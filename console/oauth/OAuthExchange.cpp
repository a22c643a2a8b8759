/*
 * Produces the relay link that carries the enciphered callback URL, and reads back the enciphered
 * token the relay returns. Both directions read RelaySettings anew and use its key. createOAuthUrl
 * needs CallbackAddress and the scheme setting. updateOAuthToken chains decryptToken into
 * AuthInfoUpdater, and only a token that was fully read is stored.
 */
#include "console/oauth/OAuthExchange.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "console/AuthorisationNonce.h"
#include "console/oauth/AuthInfoUpdater.h"
#include "console/oauth/CallbackAddress.h"
#include "console/oauth/RelaySettings.h"
#include "console/oauth/TokenJson.h"
#include "runtime/Cipher.h"
#include "runtime/Logger.h"
#include "runtime/PercentEncoding.h"
#include "store/SettingsAccessor.h"

namespace Qmsy::OAuth {

namespace {

constexpr char DEFAULT_SCHEME[] = "https";

// The URL with the value of its query parameter `name` written as asterisks, for the log.
std::string masked(const std::string& url, const std::string& name) {
    // Only occurrences preceded by "&" match: for "...?page=cs&n=abc&x=1" and name "n" the result
    // is "...?page=cs&n=********&x=1".
    const std::string pattern = "&" + name + "=";
    std::string text = url;
    std::size_t at = text.find(pattern);
    while (at != std::string::npos) {
        const std::size_t value = at + pattern.size();
        // find returns npos when the value is last, so min clamps the end to the text's size and
        // the rest is replaced.
        const std::size_t end = std::min(text.find('&', value), text.size());
        text.replace(value, end - value, "********");
        // The search resumes at the start of the replaced value, so the asterisks are never
        // rescanned as a match.
        at = text.find(pattern, value);
    }
    return text;
}

}  // namespace

OAuthExchange::OAuthExchange(std::shared_ptr<DB::User> user) : user_(std::move(user)) {}

std::string OAuthExchange::createOAuthUrl(const std::string& query) {
    Logger::trace("OAuthExchange::createOAuthUrl()");
    RelaySettings relay;
    // The relay is checked before the callback is built, so a bad relay setting yields the empty
    // text without CallbackAddress being consulted.
    if (!RelaySettings::read(relay)) {
        return std::string();
    }
    const std::string callback = CallbackAddress::build(getCallbackScheme(), query);
    if (callback.empty()) {
        return std::string();
    }
    Logger::debug("callback url: " + masked(callback, CGI::AuthorisationNonce::PARAM));
    std::string state = base64Encode(encryptString(callback, relay.key, false));
    // Line breaks are stripped from the Base64 text so the state stays on one line before it is
    // percent-encoded into the query.
    state.erase(
        std::remove_if(state.begin(), state.end(), [](char c) { return c == '\r' || c == '\n'; }),
        state.end());
    Logger::debug("encoded callback url: " + state);
    const std::string url = relay.baseUrl + RELAY_PATH + "?state=" + percentEncode(state);
    Logger::debug("oauth url: " + url);
    return url;
}

std::string OAuthExchange::getCallbackScheme() {
    const std::string scheme = SettingsAccessor().get(SECTION_SETTINGS, SCHEME_KEY);
    return scheme.empty() ? DEFAULT_SCHEME : scheme;
}

std::string OAuthExchange::percentEncode(const std::string& text) {
    // Everything from the first NUL byte on is dropped before encoding; text without NUL is
    // encoded whole.
    return percentEncoded(text.substr(0, text.find('\0')));
}

bool OAuthExchange::decryptToken(const std::string& token, OAuthToken& out) {
    Logger::trace("OAuthExchange::decryptToken()");
    RelaySettings relay;
    if (!RelaySettings::read(relay)) {
        return false;
    }
    // Decryption with a wrong key yields garbage rather than an error; it is then caught as a JSON
    // syntax error below.
    const std::string plain = decryptString(base64Decode(token), relay.key, false);
    Logger::trace("OAuthExchange::json parse");
    TokenJson json;
    if (!json.parse(plain)) {
        Logger::error(json.syntaxError());
        return false;
    }
    Logger::trace("OAuthExchangejson::decryptToken() - Check json root");
    if (!json.isObject()) {
        Logger::error("root is not object.");
        return false;
    }
    Logger::trace("OAuthExchange::Check json error");
    // The refusal check comes after the object check and before the member read, so an "error"
    // reply throws instead of returning false.
    json.throwIfRefused();
    Logger::trace("OAuthExchange::Get json params");
    std::string problem;
    if (!json.read(out, true, problem)) {
        Logger::error("token json lacks a usable member: " + problem);
        return false;
    }
    return true;
}

bool OAuthExchange::updateOAuthToken(const std::string& token,
                                     const AuthInfoUpdater::Claim& claim) {
    Logger::trace("OAuthExchange::updateOAuthToken()");
    OAuthToken read;
    try {
        if (!decryptToken(token, read)) {
            return false;
        }
    } catch (const std::exception& e) {
        Logger::error(std::string("decrypt token error : ") + e.what());
        return false;
    }
    return AuthInfoUpdater(user_).updateAuthInfo(read, claim);
}

}  // namespace Qmsy::OAuth
