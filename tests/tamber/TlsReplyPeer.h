// The TLS peer of tls_reply_peer.py beside a test, its authority trusted meanwhile.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/TrustedAuthority.h"

namespace QmsyTest {

// Answers the n-th request with the n-th of `replies`, written as they are, one request a
// connection, which it then ends as the reply says (by default with TLS's closing alert); a
// connection whose client refuses its certificate takes no reply. Its certificate names
// localhost and 127.0.0.1, or `certName` alone when it is not empty; the process's TLS
// context trusts its authority (and no other) until destruction.
class TlsReplyPeer {
  public:
    // How a connection ends after its reply.
    enum class Ending {
        // TLS's closing alert, then the TCP connection's end.
        ALERT,
        // The TCP connection's end without the alert, as when the server was killed.
        NO_ALERT,
        // A TCP reset.
        RESET,
    };
    struct Reply {
        std::string text;
        Ending ending = Ending::ALERT;
    };

    // Makes `workDir` for the authority's files. Throws std::runtime_error when the peer does
    // not start.
    TlsReplyPeer(const std::string& workDir, const std::vector<Reply>& replies,
                 const std::string& certName = std::string());
    // Replies that end with the closing alert.
    TlsReplyPeer(const std::string& workDir, const std::vector<std::string>& replies,
                 const std::string& certName = std::string());

    int port() const { return port_; }
    // The bodies of the whole requests answered so far, oldest first.
    std::vector<std::string> bodies() const;
    // Ends the peer: 0 when every reply was asked for, else 1.
    int finish() { return child_->finish(); }

    // A whole HTTP 200 reply with `body`, which closes its connection.
    static std::string whole(const std::string& body);

  private:
    std::string workDir_;
    std::unique_ptr<PipedChild> child_;
    int port_ = 0;
    std::unique_ptr<TrustedAuthority> trust_;
};

}  // namespace QmsyTest
