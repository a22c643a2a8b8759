#include "tests/support/ScriptedTransports.h"

namespace QmsyTest {

ScriptedTransports::ScriptedTransports(const std::string& workDir)
    : certificates_(makeTestCertificates(workDir)), trusted_(certificates_.caFile, "") {}

const std::vector<ScriptedTransports::Transport>& ScriptedTransports::all() {
    // Built once, on the first call.
    static const std::vector<Transport> TRANSPORTS = {
        {"plain", false, false},
        {"TLS", true, false},
        {"plain through a proxy", false, true},
        {"TLS through a proxy's tunnel", true, true},
    };
    return TRANSPORTS;
}

std::unique_ptr<ScriptedHttpServer> ScriptedTransports::serve(
    const Transport& transport, const std::vector<ScriptedHttpServer::Step>& steps) const {
    // Only TLS needs the certificate and key files.
    if (transport.tls) {
        return std::make_unique<ScriptedHttpServer>(steps, certificates_.certificateFile,
                                                    certificates_.keyFile);
    }
    return std::make_unique<ScriptedHttpServer>(steps);
}

std::string ScriptedTransports::settings(const Transport& transport,
                                         const ScriptedHttpServer& server) const {
    std::string lines = std::string("HOST_URI=") + (transport.tls ? "https" : "http") +
                        "://localhost:" + std::to_string(server.port());
    if (transport.proxied) {
        lines += "\nHV_PROXY_URI=http://127.0.0.1:" + std::to_string(proxy_.port());
    }
    return lines;
}

}  // namespace QmsyTest

namespace QmsyTest {

std::unique_ptr<Qmsy::Outbound::Connection> ScriptedTransports::connect(
    const Transport& transport, const ScriptedHttpServer& server,
    const Poco::Timespan& timeout) const {
    const std::string scheme = transport.tls ? "https" : "http";
    Qmsy::Outbound::Proxy proxy;
    // Unproxied, the proxy stays as constructed.
    if (transport.proxied) {
        proxy.host = "127.0.0.1";
        proxy.port = proxy_.port();
    }
    return Qmsy::Outbound::Connection::open(
        Poco::URI(scheme + "://localhost:" + std::to_string(server.port())), proxy, timeout);
}

}  // namespace QmsyTest
