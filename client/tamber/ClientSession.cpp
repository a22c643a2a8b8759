/*
 * Opens the clients' HTTP or HTTPS sessions according to the URI's scheme and sets an optional
 * proxy on them. Each HTTPS session gets a newly built TLS context, and building one also installs
 * it, with one shared rejecting certificate handler, as the SSL manager's client default.
 */
#include "client/tamber/ClientSession.h"

#include <Poco/Net/Context.h>
#include <Poco/Net/HTTPSClientSession.h>
#include <Poco/Net/RejectCertificateHandler.h>
#include <Poco/Net/SSLManager.h>

namespace Qmsy::API {

namespace {

const char* const CIPHER_LIST = "ALL:!ADH:!LOW:!EXP:!MD5:@STRENGTH";
constexpr int VERIFICATION_DEPTH = 9;

Poco::Net::Context::Ptr clientContext() {
    // The static initialiser makes Poco::Net::initializeSSL run once per process, on the first
    // HTTPS session, even when several threads get here together.
    static const bool sslReady = [] {
        Poco::Net::initializeSSL();
        return true;
    }();
    (void)sslReady;
    // No key, certificate or CA location is given; the true argument makes the context load the
    // default CA set instead.
    Poco::Net::Context::Ptr context = new Poco::Net::Context(Poco::Net::Context::CLIENT_USE, "", "",
                                                             "", Poco::Net::Context::VERIFY_STRICT,
                                                             VERIFICATION_DEPTH, true, CIPHER_LIST);
    // One handler object is built once and shared by every context; false marks it as a
    // client-side handler.
    static const Poco::SharedPtr<Poco::Net::InvalidCertificateHandler> rejecting =
        new Poco::Net::RejectCertificateHandler(false);
    // Runs for each HTTPS session, so the SSL manager's client default is always the most recently
    // built context.
    Poco::Net::SSLManager::instance().initializeClient(nullptr, rejecting, context);
    return context;
}

}  // namespace

Poco::SharedPtr<Poco::Net::HTTPClientSession> openClientSession(const Poco::URI& uri) {
    if (uri.getScheme() == "http") {
        return new Poco::Net::HTTPClientSession(uri.getHost(), uri.getPort());
    }
    if (uri.getScheme() == "https") {
        return new Poco::Net::HTTPSClientSession(uri.getHost(), uri.getPort(), clientContext());
    }
    // Any other scheme, an empty one included, gives null, which callers must test before use.
    return nullptr;
}

void applyProxy(Poco::Net::HTTPClientSession& session, const std::string& host, int32_t port,
                const std::string& user, const std::string& password) {
    // Ports outside 0..65535 would wrap in the 16-bit cast, so they leave the session untouched;
    // port 0 still passes.
    if (host.empty() || port < 0 || port > 65535) {
        return;
    }
    session.setProxy(host, static_cast<Poco::UInt16>(port));
    if (!user.empty()) {
        session.setProxyCredentials(user, password);
    }
}

}  // namespace Qmsy::API
