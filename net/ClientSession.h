// Sessions of the outbound-connection layer: opened from a URI, given a proxy, with the seam
// through which tests stand in for the peer.
//
// Every client of another system (the groupware, Cybozu Office, Google's token endpoint, the
// mail server) goes through this layer and adds only its requests, replies and entities:
//
//     Poco::SharedPtr<Poco::Net::HTTPClientSession> session =
//         Outbound::openSession(uri, Outbound::Proxy::fromUri(proxyUri, user, password),
//                          Poco::Timespan(seconds, 0));
//     if (session.isNull()) { the scheme is neither http nor https }
//     Outbound::setBasicAuthorization(request, basicUser, basicPassword);
//     Outbound::ExchangeSteps steps;                                  // Exchange.h
//     steps.wait = waitMillis;
//     steps.received = [](const Poco::Net::HTTPResponse& head) { log its status };
//     const std::string reply = Outbound::exchange(*session, request, body, response, steps);
//
// The exchange holds the request and its whole reply to one deadline (ExchangeDeadline.h),
// pauses in between (Pause.h) and reads the reply up to a cap (ReplyReader.h).
//
// Log lines are made with Outbound::formatLine (LogLine.h) and timed with Outbound::Stopwatch;
// settings that are numbers are read with Qmsy::readStrtolDecimal. TLS needs no set-up of a
// client's own: HTTPS sessions and STARTTLS share the process's one context (TlsContext.h).
#pragma once

#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/SharedPtr.h>
#include <Poco/Timespan.h>
#include <Poco/URI.h>

#include <cstdint>
#include <functional>
#include <string>

namespace Qmsy::Outbound {

// A proxy in front of the peer, as a client's settings give it.
struct Proxy {
    std::string host;
    int32_t port = 0;
    std::string user;
    std::string password;

    // The host and port (explicit, else the well-known port of its scheme) of `uri`, with
    // `user` and `password`; a proxy without host for an empty `uri`. Throws
    // Poco::SyntaxException when `uri` cannot be parsed (parseSettingUri).
    static Proxy fromUri(const std::string& uri, const std::string& user,
                         const std::string& password);
    // True when it names a host and a port from 0 to 65535; only then is it set on a session.
    bool isUsable() const { return !host.empty() && port >= 0 && port <= 65535; }
};

// A new session, kept alive, to the host and port (explicit, else the scheme's well-known
// one) of `uri`: plain HTTP for the scheme "http", TLS over clientTlsContext() for "https"
// (a parsed URI keeps its scheme in lower case). Empty for any other scheme. Its exchanges
// can be held to one deadline each (ExchangeDeadline). While a test's opener is set, it makes
// every session instead. Opens no connection yet.
Poco::SharedPtr<Poco::Net::HTTPClientSession> openSession(const Poco::URI& uri);
// openSession of `uri` with `timeout` and, when it is usable, `proxy` set (setProxy).
Poco::SharedPtr<Poco::Net::HTTPClientSession> openSession(const Poco::URI& uri, const Proxy& proxy,
                                                          const Poco::Timespan& timeout);

// Sets `proxy` as the proxy of `session` when it is usable, with its credentials (HTTP Basic
// towards the proxy) when its user is not empty; an unusable proxy changes nothing.
void setProxy(Poco::Net::HTTPClientSession& session, const Proxy& proxy);

// Adds the HTTP Basic Authorization header of `user` and `password` to `request` when `user`
// is not empty.
void setBasicAuthorization(Poco::Net::HTTPRequest& request, const std::string& user,
                           const std::string& password);

// Makes the sessions of openSession in place of the network: given the URI, it returns the
// session to use (it may be empty). An empty function restores the network. Process-wide;
// for tests, which restore it before they end.
using SessionOpener =
    std::function<Poco::SharedPtr<Poco::Net::HTTPClientSession>(const Poco::URI&)>;
void setSessionOpenerForTesting(SessionOpener opener);

}  // namespace Qmsy::Outbound
