// An HTTP server on 127.0.0.1 that answers requests from a script, for exchanges the
// stand-ins cannot produce (a connection closed without an answer, a reply cut off), over
// plain HTTP or TLS.
#pragma once

#include <Poco/Net/ServerSocket.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace QmsyTest {

// Each request it reads takes the next step of the script, on whatever connection it came;
// requests beyond the script get HTTP 500. Replies keep the connection alive. Over TLS a close
// sends TLS's closing alert first.
class ScriptedHttpServer {
  public:
    struct Step {
        enum class Kind {
            REPLY,
            REPLY_AND_CLOSE,
            RAW,
            RAW_AND_CLOSE,
            RAW_AND_RESET,
            CLOSE,
            CLOSE_AND_STOP
        } kind;
        int status;
        std::string body;
    };
    // HTTP `status` with a JSON `body`.
    static Step reply(int status, const std::string& body) {
        return {Step::Kind::REPLY, status, body};
    }
    // HTTP `status` with a JSON `body` announcing keep-alive, then the connection is closed
    // (as a server closes an idle kept-alive connection).
    static Step replyAndClose(int status, const std::string& body) {
        return {Step::Kind::REPLY_AND_CLOSE, status, body};
    }
    // `text` as it is, the connection kept for the next request.
    static Step raw(const std::string& text) { return {Step::Kind::RAW, 0, text}; }
    // `text` as it is, then the connection is closed (a reply cut off by the connection's
    // end).
    static Step rawAndClose(const std::string& text) {
        return {Step::Kind::RAW_AND_CLOSE, 0, text};
    }
    // `text` as it is, then the connection is reset (as a server that was killed, or a
    // balancer that gave up, ends it).
    static Step rawAndReset(const std::string& text) {
        return {Step::Kind::RAW_AND_RESET, 0, text};
    }
    // The connection is closed without an answer.
    static Step close() { return {Step::Kind::CLOSE, 0, std::string()}; }
    // The connection is closed without an answer and no further connection is accepted.
    static Step closeAndStop() { return {Step::Kind::CLOSE_AND_STOP, 0, std::string()}; }

    explicit ScriptedHttpServer(std::vector<Step> steps);
    // Over TLS with the certificate `certificateFile` and its key `keyFile`
    // (makeTestCertificates).
    ScriptedHttpServer(std::vector<Step> steps, const std::string& certificateFile,
                       const std::string& keyFile);
    ~ScriptedHttpServer();
    ScriptedHttpServer(const ScriptedHttpServer&) = delete;
    ScriptedHttpServer& operator=(const ScriptedHttpServer&) = delete;

    int port() const { return port_; }
    // The bodies of the requests read so far, in order.
    std::vector<std::string> bodies() const;
    // Waits until the server has closed `count` connections in all.
    void waitForClosedConnections(int count) const;
    // The connections accepted so far.
    int connections() const;
    // Over TLS, the connections whose handshake resumed the TLS session of an earlier one.
    int resumedConnections() const;

  private:
    void run();
    // Serves one connection; false when the script asks to stop.
    bool serve(Poco::Net::StreamSocket& socket);

    std::vector<Step> steps_;
    size_t next_ = 0;
    Poco::Net::ServerSocket listener_;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    mutable std::condition_variable closed_;
    int closedConnections_ = 0;
    int connections_ = 0;
    int resumedConnections_ = 0;
    std::vector<std::string> bodies_;
    std::thread thread_;
};

}  // namespace QmsyTest
