#include "console/oauth/TokenJson.h"

#include <picojson.h>

#include <algorithm>
#include <cstdio>
#include <exception>

#include "runtime/Exception.h"
#include "runtime/Logger.h"

namespace Qmsy::OAuth {

namespace {

constexpr char NEAR[] = "near: ";

// The member `name` of `object` as a string of visible ASCII (empty too); false when it is
// missing, of another type or holds another byte.
bool readString(const picojson::object& object, const char* name, std::string& value) {
    const auto found = object.find(name);
    if (found == object.end() || !found->second.is<std::string>()) {
        return false;
    }
    value = found->second.get<std::string>();
    return std::all_of(value.begin(), value.end(), [](char c) { return c > ' ' && c < 0x7F; });
}

}  // namespace

TokenJson::TokenJson() : root_(std::make_unique<picojson::value>()) {}

TokenJson::~TokenJson() = default;

bool TokenJson::parse(const std::string& text) {
    syntaxError_.clear();
    std::string error;
    try {
        error = picojson::parse(*root_, text);
    } catch (const std::exception&) {
        // picojson refuses numbers beyond the double range (1e999) by throwing.
        syntaxError_ = "value refused by the JSON reader.";
        return false;
    }
    if (error.empty()) {
        return true;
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
    const auto expires = object.find("expires_in");
    if (expires == object.end() || !expires->second.is<double>() ||
        !(expires->second.get<double>() >= 0 &&
          expires->second.get<double>() <= MAX_EXPIRES_IN_SECONDS)) {
        problem = "expires_in";
        return false;
    }
    token.setExpiresIn(expiresInText(expires->second.get<double>()));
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

std::string TokenJson::expiresInText(double seconds) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*g", 17, seconds);
    return buffer;
}

}  // namespace Qmsy::OAuth
