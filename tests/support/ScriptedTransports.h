// Every way a client reaches a scripted peer: plain, TLS, and each through a proxy.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "net/Connection.h"
#include "tests/support/ScriptedHttpServer.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/TrustedAuthority.h"
#include "tests/support/TunnelProxy.h"

namespace QmsyTest {

// The certificates, the trust in their authority and the proxy that the transports need,
// from construction until destruction.
class ScriptedTransports {
  public:
    struct Transport {
        const char* name;
        bool tls;
        // Through the proxy: relayed plain, or TLS through its tunnel.
        bool proxied;
    };

    // Makes the certificates in `workDir`. Throws std::runtime_error when they cannot be made.
    explicit ScriptedTransports(const std::string& workDir);
    ScriptedTransports(const ScriptedTransports&) = delete;
    ScriptedTransports& operator=(const ScriptedTransports&) = delete;

    // Plain, TLS, plain through a proxy, TLS through a proxy's tunnel.
    static const std::vector<Transport>& all();

    // A server of `steps` for `transport`, over TLS with the certificates when it asks so.
    std::unique_ptr<ScriptedHttpServer> serve(
        const Transport& transport, const std::vector<ScriptedHttpServer::Step>& steps) const;
    // The setting lines that lead a client to `server` over `transport`: HOST_URI (the host
    // localhost, which the certificate names) and, through the proxy, HV_PROXY_URI.
    std::string settings(const Transport& transport, const ScriptedHttpServer& server) const;
    // A connection of the net layer to `server` over `transport`, as the settings lead a client
    // there, with `timeout` for each exchange (by default beyond what a loaded machine takes).
    std::unique_ptr<Qmsy::Outbound::Connection> connect(
        const Transport& transport, const ScriptedHttpServer& server,
        const Poco::Timespan& timeout = Poco::Timespan(60, 0)) const;
    // Waits until the proxy has relayed every byte and every end that reached it
    // (TunnelProxy::settle), so that what a server wrote or did has come to the client's side
    // over every transport. False, with a test failure, when it does not within 10 seconds.
    bool settle() const { return proxy_.settle(); }
    // The proxy the transports through a proxy go through.
    const TunnelProxy& proxy() const { return proxy_; }

  private:
    TestCertificates certificates_;
    TrustedAuthority trusted_;
    TunnelProxy proxy_;
};

}  // namespace QmsyTest
