/*
 * Talks to the token endpoint. Each public exchange builds a typed request and response, and hands
 * them to exchange. exchange opens a fresh connection through createConnection using the stored
 * proxy, sends the form body and parses the reply. Proxy fields are only stored by the setters and
 * are checked for usability when a connection is made.
 */
#include "console/oauth/OAuthTokenClient.h"

#include <Poco/Net/HTTPResponse.h>
#include <Poco/Timespan.h>
#include <Poco/URI.h>

#include "console/oauth/ExchangeCodeRequest.h"
#include "console/oauth/ExchangeCodeResponse.h"
#include "console/oauth/ExchangeRefreshTokenRequest.h"
#include "console/oauth/ExchangeRefreshTokenResponse.h"
#include "console/oauth/OAuthClientConfig.h"
#include "net/Connection.h"
#include "net/Exchange.h"
#include "net/LogLine.h"
#include "runtime/Exception.h"
#include "runtime/Logger.h"

namespace Qmsy::OAuth {

OAuthTokenClient::OAuthTokenClient(const OAuthClientConfig& config) : config_(config) {}

void OAuthTokenClient::setProxy(const std::string& host, int32_t port, const std::string& user,
                                const std::string& password) {
    // No check happens here; an empty host or out-of-range port only makes the proxy unusable when
    // createConnection runs.
    proxyHost_ = host;
    proxyPort_ = port;
    proxyUser_ = user;
    proxyPassword_ = password;
}

void OAuthTokenClient::setProxyUri(const std::string& uri, const std::string& user,
                                   const std::string& password) {
    // An empty URI leaves any proxy set earlier in place rather than clearing it.
    if (uri.empty()) {
        return;
    }
    const Outbound::Proxy proxy = Outbound::Proxy::fromUri(uri, user, password);
    setProxy(proxy.host, proxy.port, proxy.user, proxy.password);
}

std::unique_ptr<Outbound::Connection> OAuthTokenClient::createConnection() {
    // The host setting is read and checked on every connection, so a missing one throws before any
    // network activity.
    const Poco::URI uri("https://" + OAuthClientConfig::getOAuthHost());
    const Outbound::Proxy proxy{proxyHost_, proxyPort_, proxyUser_, proxyPassword_};
    if (proxy.isUsable()) {
        Logger::debug(
            Outbound::formatLine("use proxy , host: %s, port: %d", proxy.host, proxy.port));
        if (!proxy.user.empty()) {
            // Only the proxy user is logged; the password is never written to the log.
            Logger::debug("use proxy credentials, user: " + proxy.user);
        }
    }
    return Outbound::Connection::open(uri, proxy, Poco::Timespan(TIMEOUT_SECONDS, 0));
}

OAuthToken OAuthTokenClient::exchangeCode(const std::string& code) {
    // The client id and then the secret are read before the body is built, so a missing setting
    // throws before any connection opens.
    Net::ExchangeCodeRequest request(config_.getClientId(), config_.getClientSecret());
    Net::ExchangeCodeResponse response;
    Logger::trace("connect google oauth server.");
    Logger::trace(request.getURI());
    const std::string body = request.createBody(code);
    return exchange(request, body, response);
}

OAuthToken OAuthTokenClient::exchangeRefreshToken(const std::string& refreshToken) {
    Net::ExchangeRefreshTokenRequest request(config_.getClientId(), config_.getClientSecret());
    Net::ExchangeRefreshTokenResponse response;
    Logger::trace("connect google oauth server.");
    const std::string body = request.createBody(refreshToken);
    return exchange(request, body, response);
}

OAuthToken OAuthTokenClient::exchange(Net::TokenRequest& request, const std::string& body,
                                      Net::TokenResponse& response) {
    std::unique_ptr<Outbound::Connection> connection = createConnection();
    Outbound::ExchangeSteps steps;
    // The hook logs only the status, the reason and the content type; the body, which holds
    // tokens, is not logged.
    steps.received = [](const Poco::Net::HTTPResponse& http, int status) {
        Logger::debug("status : " + std::to_string(status));
        Logger::debug("reason : " + Logger::shorten(http.getReason()));
        Logger::debug("content-type : " + Logger::shorten(http.getContentType()));
    };
    const Outbound::Exchanged exchanged =
        Outbound::exchange(*connection, request, body, response, steps);
    // Transport failures are rethrown here, before the body is handed to the response for parsing.
    exchanged.rethrow();
    Logger::trace("parse response body.");
    response.setBody(exchanged.body);
    // The connection is closed before the status check, so it is already released when the method
    // throws or returns.
    connection.reset();
    Logger::trace("finished connecting with server.");
    Logger::trace("switch by response status.");
    if (response.getStatus() != Poco::Net::HTTPResponse::HTTP_OK) {
        const int status = exchanged.status;
        Logger::debug(
            Outbound::formatLine("%s(%d)", Logger::shorten(response.getReason()), status));
        // The status is checked on the parsed response, but the exception's code is the status
        // taken from the exchange.
        throw OAuthException(response.getReason(), status);
    }
    return response.getToken();
}

}  // namespace Qmsy::OAuth
