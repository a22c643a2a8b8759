#include "console/oauth/TokenJson.h"

#include <picojson.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>

#include "runtime/Exception.h"
#include "runtime/Logger.h"

namespace Qmsy::OAuth {

namespace {

constexpr char NEAR[] = "near: ";

// The white space JSON allows between its tokens.
bool isJsonBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The member `name` of `object` as a string of visible ASCII; false when it is missing, of
// another type, empty or holds another byte.
bool readString(const picojson::object& object, const char* name, std::string& value) {
    const auto found = object.find(name);
    if (found == object.end() || !found->second.is<std::string>()) {
        return false;
    }
    value = found->second.get<std::string>();
    return !value.empty() &&
           std::all_of(value.begin(), value.end(), [](char c) { return c > ' ' && c < 0x7F; });
}

// The member "expires_in" of `object` as whole seconds from 1 to the maximum; false when it is
// missing, no number, 0 (a token already expired; also what a number too small for a double,
// 1e-400, reads as), has a fraction (3600.5, 1e-300) or a sign, or lies beyond.
bool readLifetime(const picojson::object& object, int64_t& seconds) {
    const auto found = object.find("expires_in");
    if (found == object.end() || !found->second.is<double>()) {
        return false;
    }
    const double value = found->second.get<double>();
    if (!(value >= 1 && value <= TokenJson::MAX_EXPIRES_IN_SECONDS) || std::floor(value) != value) {
        return false;
    }
    seconds = static_cast<int64_t>(value);
    return true;
}

}  // namespace

TokenJson::TokenJson() : root_(std::make_unique<picojson::value>()) {}

TokenJson::~TokenJson() = default;

bool TokenJson::parse(const std::string& text) {
    syntaxError_.clear();
    std::string error;
    std::string::const_iterator end;
    try {
        end = picojson::parse(*root_, text.begin(), text.end(), &error);
    } catch (const std::exception&) {
        // picojson refuses numbers beyond the double range (1e999) by throwing.
        syntaxError_ = "value refused by the JSON reader.";
        return false;
    }
    if (error.empty()) {
        // Only blanks may follow the value: a text that goes on is no token JSON.
        const auto rest = std::find_if_not(end, text.end(), isJsonBlank);
        if (rest == text.end()) {
            return true;
        }
        syntaxError_ = "syntax error at line " +
                       std::to_string(1 + std::count(text.begin(), rest, '\n')) + " " + NEAR;
        return false;
    }
    const std::size_t near = error.find(NEAR);
    syntaxError_ = near == std::string::npos ? error : error.substr(0, near + sizeof NEAR - 1);
    return false;
}

bool TokenJson::isObject() const {
    return root_->is<picojson::object>();
}

void TokenJson::throwIfRefused() const {
    const picojson::object& object = root_->get<picojson::object>();
    const auto found = object.find("error");
    if (found != object.end()) {
        throw OAuthException(found->second.to_str(), 0);
    }
}

bool TokenJson::read(OAuthToken& token, bool withRefreshToken, std::string& problem) const {
    const picojson::object& object = root_->get<picojson::object>();
    std::string text;
    if (!readString(object, "access_token", text)) {
        problem = "access_token";
        return false;
    }
    token.setAccessToken(text);
    int64_t seconds = 0;
    if (!readLifetime(object, seconds)) {
        problem = "expires_in";
        return false;
    }
    token.setExpiresIn(std::to_string(seconds));
    if (!readString(object, "token_type", text)) {
        problem = "token_type";
        return false;
    }
    token.setTokenType(text);
    if (withRefreshToken) {
        if (!readString(object, "refresh_token", text)) {
            problem = "refresh_token";
            return false;
        }
        token.setRefreshToken(text);
    }
    Logger::debug("expires in : " + token.getExpiresIn());
    Logger::debug("token type : " + Logger::shorten(token.getTokenType()));
    return true;
}

}  // namespace Qmsy::OAuth
