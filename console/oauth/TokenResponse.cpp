/*
 * Turns the token endpoint's reply body into an OAuthToken by running TokenJson's steps in their
 * required order: parse, isObject, throwIfRefused, read. At the first step that fails it logs and
 * throws OAuthException with code 0.
 */
#include "console/oauth/TokenResponse.h"

#include "console/oauth/TokenJson.h"
#include "runtime/Exception.h"
#include "runtime/Logger.h"

namespace Qmsy::OAuth::Net {

TokenResponse::TokenResponse(const char* className, bool withRefreshToken)
    : className_(className), withRefreshToken_(withRefreshToken) {}

TokenResponse::~TokenResponse() = default;

void TokenResponse::setBody(const std::string& body) {
    // The body is kept before parsing, so getBody still holds it when parseJSON throws.
    body_ = body;
    parseJSON(body_);
}

void TokenResponse::parseJSON(const std::string& body) {
    Logger::trace(std::string(className_) + "::parseJSON()");
    TokenJson json;
    if (!json.parse(body)) {
        Logger::error(json.syntaxError());
        throw OAuthException(json.syntaxError(), 0);
    }
    if (!json.isObject()) {
        Logger::error("root is not object.");
        throw OAuthException("root is not object.", 0);
    }
    Logger::trace("set json params");
    // Runs before read, so a reply holding "error" reports the peer's refusal even when token
    // members are present too.
    json.throwIfRefused();
    // Read into a local copy and assigned only after a full read, because TokenJson::read can stop
    // halfway; a failed reply leaves token_ as it was.
    OAuthToken token;
    std::string problem;
    if (!json.read(token, withRefreshToken_, problem)) {
        const std::string message = "token json lacks a usable member: " + problem;
        Logger::error(message);
        throw OAuthException(message, 0);
    }
    token_ = token;
}

}  // namespace Qmsy::OAuth::Net
