/*
 * Builds a form POST to the token endpoint. The constructor fixes the method, the path, HTTP/1.1
 * and the URL-encoded content type, and keeps the client's id and secret. createFormBody puts
 * those two ahead of a subclass's pairs, joins them with formEncode and sets the content length to
 * match. The caller writes the returned body after the head.
 */
#include "console/oauth/TokenRequest.h"

#include <Poco/Net/HTMLForm.h>

#include "console/oauth/OAuthClientConfig.h"
#include "runtime/PercentEncoding.h"

namespace Qmsy::OAuth::Net {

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
    // "&" goes only between pairs, so two pairs give "n1=v1&n2=v2" and an empty list gives an
    // empty body; names are appended as given and only values are encoded.
    for (const auto& [name, value] : pairs) {
        if (!body.empty()) {
            body += '&';
        }
        body += name + "=" + percentEncoded(value);
    }
    return body;
}

std::string TokenRequest::createFormBody(
    const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::vector<std::pair<std::string, std::string>> all = {{"client_id", clientId_},
                                                            {"client_secret", clientSecret_}};
    all.insert(all.end(), pairs.begin(), pairs.end());
    const std::string body = formEncode(all);
    // The length is taken from the encoded body's bytes, so the head matches what the caller
    // writes; a later call replaces it.
    setContentLength(static_cast<std::streamsize>(body.size()));
    return body;
}

}  // namespace Qmsy::OAuth::Net
