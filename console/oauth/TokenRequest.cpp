#include "console/oauth/TokenRequest.h"

#include <Poco/Net/HTMLForm.h>

#include "console/oauth/OAuthClientConfig.h"

namespace Qmsy::OAuth::Net {

namespace {

bool isUnreserved(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

}  // namespace

TokenRequest::TokenRequest(std::string clientId, std::string clientSecret)
    : Poco::Net::HTTPRequest(Poco::Net::HTTPRequest::HTTP_POST, OAuthClientConfig::TOKEN_PATH,
                             Poco::Net::HTTPMessage::HTTP_1_1),
      clientId_(std::move(clientId)),
      clientSecret_(std::move(clientSecret)) {
    setContentType(Poco::Net::HTMLForm::ENCODING_URL);
}

TokenRequest::~TokenRequest() = default;

std::string TokenRequest::formEncode(
    const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string body;
    for (const auto& [name, value] : pairs) {
        if (!body.empty()) {
            body += '&';
        }
        body += name + "=" + encodeValue(value);
    }
    return body;
}

std::string TokenRequest::encodeValue(const std::string& value, const std::string& alsoKept) {
    static const char DIGITS[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (isUnreserved(byte) || (byte != 0 && alsoKept.find(c) != std::string::npos)) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += DIGITS[byte >> 4];
            encoded += DIGITS[byte & 0x0F];
        }
    }
    return encoded;
}

std::string TokenRequest::createFormBody(
    const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::vector<std::pair<std::string, std::string>> all = {{"client_id", clientId_},
                                                            {"client_secret", clientSecret_}};
    all.insert(all.end(), pairs.begin(), pairs.end());
    const std::string body = formEncode(all);
    setContentLength(static_cast<std::streamsize>(body.size()));
    return body;
}

}  // namespace Qmsy::OAuth::Net
