/*
 * Builds one shared TLS client context on first use, under a mutex, and installs it as the SSL
 * manager's client default with a rejecting certificate handler. Later calls return the same
 * pointer until a test resets it.
 */
#include "net/TlsContext.h"

#include <Poco/Net/RejectCertificateHandler.h>
#include <Poco/Net/SSLManager.h>

#include <mutex>

namespace Qmsy::Outbound {

namespace {

constexpr char CIPHER_LIST[] = "ALL:!ADH:!LOW:!EXP:!MD5:@STRENGTH";
constexpr int VERIFICATION_DEPTH = 9;

std::mutex& contextMutex() {
    static std::mutex mutex;
    return mutex;
}

// REQUIRES: contextMutex held.
Poco::Net::Context::Ptr& currentContext() {
    static Poco::Net::Context::Ptr context;
    return context;
}

Poco::Net::Context::Ptr makeContext() {
    Poco::Net::Context::Params params;
    params.verificationMode = Poco::Net::Context::VERIFY_STRICT;
    params.verificationDepth = VERIFICATION_DEPTH;
    // Strict peer verification against the default CA store, accepting chains at most
    // VERIFICATION_DEPTH deep.
    params.loadDefaultCAs = true;
    params.cipherList = CIPHER_LIST;
    Poco::Net::Context::Ptr context =
        new Poco::Net::Context(Poco::Net::Context::TLS_CLIENT_USE, params);
    // Client sessions are kept for resumption; a Connection offers the TLS session of its last
    // connection when it connects again (Connection::connect).
    context->enableSessionCache(true);
    return context;
}

}  // namespace

Poco::Net::Context::Ptr clientTlsContext() {
    const std::lock_guard<std::mutex> lock(contextMutex());
    Poco::Net::Context::Ptr& context = currentContext();
    if (context.isNull()) {
        // The static initializer runs initializeSSL once per process, even when a test's reset
        // makes the context be built again.
        static const bool libraryReady = [] {
            Poco::Net::initializeSSL();
            return true;
        }();
        (void)libraryReady;
        Poco::Net::Context::Ptr made = makeContext();
        Poco::Net::SSLManager::InvalidCertificateHandlerPtr rejecting =
            new Poco::Net::RejectCertificateHandler(false);
        Poco::Net::SSLManager::instance().initializeClient(nullptr, rejecting, made);
        context = made;
    }
    return context;
}

// After this, the next clientTlsContext call builds and installs a fresh context; initializeSSL is
// not repeated.
void resetClientTlsForTesting() {
    const std::lock_guard<std::mutex> lock(contextMutex());
    currentContext().reset();
}

}  // namespace Qmsy::Outbound
