// A SOAP peer on 127.0.0.1 that keeps its connections alive until it closes them as idle, as a
// server does whose keep-alive time-out is shorter than the client's.
#pragma once

#include <Poco/Net/Context.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/StreamSocket.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace QmsyTest {

// Serves one connection at a time, over plain HTTP or over TLS, on one thread. Each request
// is answered, by its "action" header, with the SOAP body given for that action (HTTP 500 for
// another action), kept alive; a request may be taken instead by the next of the given
// misanswers. closeIdle stands for the server's idle time-out passing: the connection that
// waits for a request is closed, in the given way.
class KeptAlivePeer {
  public:
    // How a connection ends.
    enum class Ending {
        // The connection's end (FIN), over TLS after TLS's closing alert.
        CLOSE,
        // Over TLS: the connection's end without TLS's closing alert.
        CLOSE_WITHOUT_ALERT,
        // A reset (RST).
        RESET,
    };
    // A request taken otherwise than with its answer.
    enum class Misanswer {
        // The connection closed without an answer.
        CLOSE,
        // The first line of the answer's head, then the connection closed.
        HEAD_CUT,
    };
    struct Request {
        // Which connection it came on, counted from 1.
        int connection;
        std::string action;
    };

    // Over TLS when `tls` is set, with the certificate `certificateFile` and its key `keyFile`.
    // `answers`: the content of the SOAP body by action.
    KeptAlivePeer(std::map<std::string, std::string> answers, bool tls = false,
                  const std::string& certificateFile = std::string(),
                  const std::string& keyFile = std::string());
    ~KeptAlivePeer();
    KeptAlivePeer(const KeptAlivePeer&) = delete;
    KeptAlivePeer& operator=(const KeptAlivePeer&) = delete;

    int port() const { return port_; }
    // The next request is taken so, instead of being answered.
    void misanswerNext(Misanswer misanswer);
    // From now on `action` is answered with `body`, the content of the SOAP body (a fault, for
    // instance), as the given answers are.
    void answer(const std::string& action, const std::string& body);
    // Closes the connection that waits for a request, if any, in the way of `ending`; returns
    // once it is closed.
    void closeIdle(Ending ending);
    // The requests read so far, in order.
    std::vector<Request> requests() const;

  private:
    void run();
    // Serves `connection` (number `number`) until the client ends it, the peer closes it or
    // the peer ends.
    void serve(Poco::Net::StreamSocket& connection, int number);
    // Closes `connection` as `ending` says.
    void end(Poco::Net::StreamSocket& connection, Ending ending) const;
    // Carries out an order of closeIdle while no connection is open.
    void closeNone();
    // Whether closeIdle waits for its order to be carried out, and in which way.
    bool takeCloseOrder(Ending& ending);
    void closeOrderDone();

    std::map<std::string, std::string> answers_;
    bool tls_;
    Poco::Net::Context::Ptr context_;
    Poco::Net::ServerSocket listener_;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::condition_variable closed_;
    bool closeOrdered_ = false;
    Ending closeEnding_ = Ending::CLOSE;
    std::deque<Misanswer> misanswers_;
    std::vector<Request> requests_;
    std::thread thread_;
};

}  // namespace QmsyTest
