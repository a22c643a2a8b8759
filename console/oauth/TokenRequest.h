// The base of the requests to Google's token endpoint.
#pragma once

#include <Poco/Net/HTTPRequest.h>

#include <string>
#include <utility>
#include <vector>

namespace Qmsy::OAuth::Net {

// A POST of a form to the token endpoint ("/o/oauth2/token", HTTP/1.1,
// "application/x-www-form-urlencoded") on behalf of one client registration. The body, which
// carries the client secret and a code or token, is the caller's to send and never logged.
class TokenRequest : public Poco::Net::HTTPRequest {
  public:
    TokenRequest(std::string clientId, std::string clientSecret);
    ~TokenRequest() override;

    const std::string& getClientId() const { return clientId_; }
    const std::string& getClientSecret() const { return clientSecret_; }

    // The pairs joined as "name=value" by "&" in their order, each value percent-encoded
    // but for the unreserved characters (a space as "%20"), so that no value can add a pair.
    static std::string formEncode(const std::vector<std::pair<std::string, std::string>>& pairs);

  protected:
    // The client id and secret, then `pairs`, form-encoded; sets the content length to the
    // body's length in bytes.
    std::string createFormBody(const std::vector<std::pair<std::string, std::string>>& pairs);

  private:
    std::string clientId_;
    std::string clientSecret_;
};

}  // namespace Qmsy::OAuth::Net
