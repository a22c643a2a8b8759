// An HTTP server on 127.0.0.1 that answers requests as a test scripts them, over plain HTTP or
// TLS, writing every byte itself and ending each connection in a chosen way: for exchanges the
// stand-ins cannot produce (a connection closed without an answer, a reply cut off, a kept-alive
// connection closed or reset while idle, TLS records that carry no data).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace QmsyTest {

// Serves every connection it accepts on a thread of its own, several at a time. Each request
// it reads takes one step, one request at a time under a lock: the next step of a script, in
// the order requests arrive whatever their connection (requests past the script get HTTP 500,
// the connection kept), or the step a responder returns. A step is the bytes written in answer
// (possibly none), then the connection's ending. Over TLS (OpenSSL's server on the accepted
// descriptor, which hands out TLS 1.3 session tickets after each handshake) a handshake the
// client refuses takes no step.
class ScriptedHttpServer {
  public:
    // How a connection ends after the bytes of a step.
    enum class AfterStep {
        // Kept open for the next request.
        KEEP_OPEN,
        // The connection's end (FIN); over TLS after TLS's closing alert.
        CLOSE,
        // Over TLS the connection's end without TLS's closing alert, as a killed server leaves
        // it; plain, as CLOSE.
        CLOSE_WITHOUT_ALERT,
        // A reset (RST: SO_LINGER 0), once the bytes before it have reached the client's side,
        // which reads them before it sees the reset; over TLS without the closing alert.
        RESET,
        // As CLOSE, and no further connection is accepted: the server stops listening first, so
        // that a new connection is refused.
        CLOSE_AND_STOP,
    };
    struct Step {
        std::string bytes;
        AfterStep ending = AfterStep::KEEP_OPEN;
    };
    // A request as it was read.
    struct Request {
        // The connection it came on, counted from 1 in the order connections were accepted.
        int connection = 0;
        std::string method;
        std::string target;
        // The header fields in order: names as sent, values without the blanks around them.
        std::vector<std::pair<std::string, std::string>> fields;
        // As its Content-Length frames it; empty without one.
        std::string body;

        // The value of the first field named `name` (without regard to case); empty without one.
        std::string field(const std::string& name) const;
    };
    // Gives the step that answers `request`. Called on the server's threads, one call at a time
    // with the server's lock held: it must not call the server.
    using Responder = std::function<Step(const Request& request)>;
    // Records of TLS that carry no application data.
    enum class TlsRecord {
        // A TLS 1.3 key update, which asks the client to update its own keys too.
        KEY_UPDATE,
        // A TLS 1.3 new session ticket.
        SESSION_TICKET,
        // TLS's closing alert alone: the TCP connection stays open until the client ends it (or
        // the server is destroyed), and takes no further request.
        CLOSE_ALERT,
    };

    // HTTP `status` with a JSON `body`, announcing keep-alive; the connection kept.
    static Step reply(int status, const std::string& body);
    // The same, then the connection is closed (as a server closes an idle kept-alive
    // connection).
    static Step replyAndClose(int status, const std::string& body);
    // HTTP `status` with a JSON `body`, announcing the connection's close ("Connection: close"),
    // then the connection is closed.
    static Step closingReply(int status, const std::string& body);
    // `text` as it is, the connection kept for the next request.
    static Step raw(const std::string& text) { return {text, AfterStep::KEEP_OPEN}; }
    // `text` as it is, then the connection is closed (a reply cut off by the connection's end).
    static Step rawAndClose(const std::string& text) { return {text, AfterStep::CLOSE}; }
    // `text` as it is, then the connection ends without TLS's closing alert.
    static Step rawWithoutAlert(const std::string& text) {
        return {text, AfterStep::CLOSE_WITHOUT_ALERT};
    }
    // `text` as it is, then the connection is reset (as a server that was killed, or a balancer
    // that gave up, ends it).
    static Step rawAndReset(const std::string& text) { return {text, AfterStep::RESET}; }
    // The connection is closed without an answer.
    static Step close() { return {std::string(), AfterStep::CLOSE}; }
    // The connection is closed without an answer and no further connection is accepted.
    static Step closeAndStop() { return {std::string(), AfterStep::CLOSE_AND_STOP}; }

    // Plain HTTP, answering from the script `steps`.
    explicit ScriptedHttpServer(std::vector<Step> steps);
    // The script written in place; `{}` for none (every request gets HTTP 500).
    ScriptedHttpServer(std::initializer_list<Step> steps);
    // Over TLS with the certificate chain `certificateFile` and its key `keyFile`, both PEM
    // (makeTestCertificates). Throws std::runtime_error when OpenSSL takes neither.
    ScriptedHttpServer(std::vector<Step> steps, const std::string& certificateFile,
                       const std::string& keyFile);
    // Plain HTTP, answering every request with the step `responder` gives.
    explicit ScriptedHttpServer(Responder responder);
    // Over TLS, answering as `responder` says.
    ScriptedHttpServer(Responder responder, const std::string& certificateFile,
                       const std::string& keyFile);
    // Ends the connections still open (without TLS's closing alert) and waits for their
    // threads.
    ~ScriptedHttpServer();
    ScriptedHttpServer(const ScriptedHttpServer&) = delete;
    ScriptedHttpServer& operator=(const ScriptedHttpServer&) = delete;

    int port() const { return port_; }
    // The bodies of the requests read so far, in order.
    std::vector<std::string> bodies() const;
    // The requests read so far, in order.
    std::vector<Request> requests() const;
    // The connections accepted so far, refused handshakes included.
    int connections() const;
    // Over TLS, the connections whose handshake resumed the TLS session of an earlier one.
    int resumedConnections() const;
    // Waits until the server has closed its side of `count` connections in all, whatever ended
    // them (a step, an action on an idle connection, the client, a refused handshake): true.
    // When `within` passes first, adds a test failure and returns false.
    bool waitForClosedConnections(
        int count, std::chrono::milliseconds within = std::chrono::seconds(10)) const;

    // On the connection that waits for its next request (the one that carried the last step
    // taken, when that step kept it open and neither side has ended it since) writes the bytes
    // of `step`, then ends the connection as it says, KEEP_OPEN leaving it waiting: an idle
    // time-out's page and close, a reply nobody asked for, a reset. Returns once done: true.
    // Returns false at once, writing nothing, when no connection waits. A connection busy with
    // an earlier step is waited for 10 seconds; then a test failure is added and false
    // returned. REQUIRES: one call on the server at a time.
    bool actOnIdle(const Step& step);
    // Ends the connection that waits for its next request, without writing anything, as
    // actOnIdle does.
    bool closeIdle(AfterStep ending) { return actOnIdle({std::string(), ending}); }
    // Over TLS, writes `record` on the connection that waits for its next request, as actOnIdle
    // does; the connection is kept (CLOSE_ALERT: as said there). False, writing nothing, when
    // the server is plain or no connection waits.
    bool sendOnIdle(TlsRecord record);

  private:
    struct TlsContext;
    struct Connection;
    // An action of actOnIdle or sendOnIdle, carried out by the thread of its connection.
    struct Order {
        int connection = 0;
        bool isRecord = false;
        Step step;
        TlsRecord record = TlsRecord::KEY_UPDATE;
        bool taken = false;
        bool done = false;
        bool result = false;
    };

    ScriptedHttpServer(std::vector<Step> steps, Responder responder,
                       const std::string& certificateFile, const std::string& keyFile);
    bool order(const Order& wanted);
    void accept();
    void serve(int descriptor, int number);
    bool handshake(Connection& connection);
    // The step that answers `request`, recorded, with the connection that waits.
    Step stepFor(Request request);
    // Writes `step` and ends the connection as it says; false once the connection is ended.
    bool perform(Connection& connection, const Step& step);
    void end(Connection& connection, AfterStep ending);
    // Carries out the order on `connection`, if one waits; false when none does.
    bool carryOutOrder(Connection& connection);
    bool writeRecord(Connection& connection, TlsRecord record);
    // Closes the descriptor of `connection` and counts it closed.
    void release(Connection& connection);
    void stopListening();

    std::vector<Step> steps_;
    size_t next_ = 0;
    Responder responder_;
    std::unique_ptr<TlsContext> tls_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> listening_{true};
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    int connections_ = 0;
    int resumedConnections_ = 0;
    int closedConnections_ = 0;
    // The connection that waits for its next request; 0 when none does.
    int idle_ = 0;
    std::shared_ptr<Order> order_;
    std::vector<Request> requests_;
    std::vector<std::thread> connectionThreads_;
    std::thread acceptor_;
};

}  // namespace QmsyTest
