/*
 * Runs a scripted SOAP peer on one background thread. The constructor binds a loopback listener on
 * a port the system picks and starts run, which polls in short steps and hands each accepted
 * connection to serve until it ends. serve buffers received bytes, cuts whole requests out by
 * their head and Content-Length, records each and replies from answers_ or with the next queued
 * misanswer. The test thread shares answers_, the misanswer queue, the request log and the close
 * order with that thread under mutex_. closeIdle blocks on closed_ until the order is carried out,
 * and the destructor sets stopping_ and joins.
 */
#include "tests/cybozu/KeptAlivePeer.h"

#include <Poco/Exception.h>
#include <Poco/Net/SecureServerSocket.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Timespan.h>

#include <signal.h>
#include <sys/socket.h>

#include <cstdlib>
#include <utility>

#include "tests/support/HttpHead.h"

namespace QmsyTest {

namespace {

// Idle waits last at most 50 ms, so stopping_ and close orders are checked that often while
// nothing arrives.
const Poco::Timespan WAIT_STEP(0, 50 * 1000);

// Takes one whole request off the front of `pending`, giving its "action" header; false when
// `pending` does not hold one yet.
bool takeRequest(std::string& pending, std::string& action) {
    // A request is the head up to the blank line plus Content-Length body bytes. With a head and 3
    // of 5 body bytes received it stays in pending; once all 5 are there, head, blank line and
    // body are erased together.
    const std::string::size_type end = pending.find("\r\n\r\n");
    if (end == std::string::npos) {
        return false;
    }
    const std::string head = pending.substr(0, end);
    const std::size_t length = std::strtoul(headField(head, "Content-Length").c_str(), nullptr, 10);
    action = headField(head, "action");
    if (pending.size() < end + 4 + length) {
        return false;
    }
    pending.erase(0, end + 4 + length);
    return true;
}

// The whole reply to `action`: the SOAP body of `answers`, or HTTP 500.
std::string replyTo(const std::map<std::string, std::string>& answers, const std::string& action) {
    const auto answer = answers.find(action);
    // An unscripted action gets an empty 500 reply that still keeps the connection alive.
    if (answer == answers.end()) {
        return "HTTP/1.1 500 No answer scripted\r\nContent-Length: 0\r\nConnection: Keep-Alive"
               "\r\n\r\n";
    }
    const std::string envelope =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>" +
        answer->second + "</soap:Body></soap:Envelope>";
    return "HTTP/1.1 200 OK\r\nContent-Type: application/soap+xml; charset=utf-8\r\n"
           "Content-Length: " +
           std::to_string(envelope.size()) + "\r\nConnection: Keep-Alive\r\n\r\n" + envelope;
}

void sendAll(Poco::Net::StreamSocket& connection, const std::string& text) {
    connection.sendBytes(text.data(), static_cast<int>(text.size()));
}

}  // namespace

KeptAlivePeer::KeptAlivePeer(std::map<std::string, std::string> answers, bool tls,
                             const std::string& certificateFile, const std::string& keyFile)
    : answers_(std::move(answers)), tls_(tls) {
    // Port 0 lets the system choose a free port, read back once bound.
    const Poco::Net::SocketAddress address("127.0.0.1", 0);
    if (tls_) {
        context_ = new Poco::Net::Context(Poco::Net::Context::SERVER_USE, keyFile, certificateFile,
                                          "", Poco::Net::Context::VERIFY_NONE);
        listener_ = Poco::Net::SecureServerSocket(address, 64, context_);
    } else {
        listener_ = Poco::Net::ServerSocket(address);
    }
    port_ = listener_.address().port();
    // The thread starts last, once listener and port are set up.
    thread_ = std::thread([this] { run(); });
}

KeptAlivePeer::~KeptAlivePeer() {
    stopping_ = true;
    thread_.join();
}

void KeptAlivePeer::misanswerNext(Misanswer misanswer) {
    const std::lock_guard<std::mutex> lock(mutex_);
    misanswers_.push_back(misanswer);
}

void KeptAlivePeer::answer(const std::string& action, const std::string& body) {
    const std::lock_guard<std::mutex> lock(mutex_);
    answers_[action] = body;
}

void KeptAlivePeer::closeIdle(Ending ending) {
    std::unique_lock<std::mutex> lock(mutex_);
    closeOrdered_ = true;
    closeEnding_ = ending;
    // Waits until the peer thread clears closeOrdered_, in serve once the open connection is idle
    // or in closeNone when none is open.
    closed_.wait(lock, [this] { return !closeOrdered_; });
}

std::vector<KeptAlivePeer::Request> KeptAlivePeer::requests() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

bool KeptAlivePeer::takeCloseOrder(Ending& ending) {
    const std::lock_guard<std::mutex> lock(mutex_);
    ending = closeEnding_;
    return closeOrdered_;
}

void KeptAlivePeer::closeOrderDone() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        closeOrdered_ = false;
    }
    closed_.notify_all();
}

void KeptAlivePeer::closeNone() {
    Ending ending;
    if (takeCloseOrder(ending)) {
        closeOrderDone();
    }
}

void KeptAlivePeer::run() {
    // Closing a TLS connection whose socket is shut writes into it; that fails here instead of
    // ending the process.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    int connections = 0;
    while (!stopping_) {
        closeNone();
        // Polling instead of blocking in accept keeps close orders and stopping_ checked while no
        // client connects.
        if (!listener_.poll(WAIT_STEP, Poco::Net::Socket::SELECT_READ)) {
            continue;
        }
        try {
            Poco::Net::StreamSocket connection = listener_.acceptConnection();
            // Connections are served inline, so a second one waits in the listener's queue until
            // the first ends; numbers start at 1.
            serve(connection, ++connections);
        } catch (const Poco::Exception&) {
            // The client broke the connection off.
        }
    }
}

void KeptAlivePeer::serve(Poco::Net::StreamSocket& connection, int number) {
    std::string pending;
    std::string action;
    while (!stopping_) {
        if (!takeRequest(pending, action)) {
            Ending ending;
            // The close happens only when no partial request is buffered and nothing more waits to
            // be read, so a request already on its way is served first and the order stays
            // pending.
            if (pending.empty() && takeCloseOrder(ending) &&
                !connection.poll(Poco::Timespan(0), Poco::Net::Socket::SELECT_READ)) {
                end(connection, ending);
                closeOrderDone();
                return;
            }
            if (!connection.poll(WAIT_STEP, Poco::Net::Socket::SELECT_READ)) {
                continue;
            }
            char buffer[4096];
            const int received = connection.receiveBytes(buffer, sizeof buffer);
            // Zero bytes means the client closed its end; serving stops.
            if (received <= 0) {
                return;
            }
            pending.append(buffer, static_cast<std::size_t>(received));
            continue;
        }
        bool misanswered = false;
        Misanswer misanswer = Misanswer::CLOSE;
        std::string reply;
        {
            // The request is logged before any reply, misanswered or not, and each request uses up
            // at most one queued misanswer, oldest first.
            const std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back({number, action});
            if (!misanswers_.empty()) {
                misanswered = true;
                misanswer = misanswers_.front();
                misanswers_.pop_front();
            }
            reply = replyTo(answers_, action);
        }
        if (!misanswered) {
            sendAll(connection, reply);
            continue;
        }
        // CLOSE sends nothing before closing; HEAD_CUT sends only the status line, so the client
        // sees a reply cut inside its head.
        if (misanswer == Misanswer::HEAD_CUT) {
            sendAll(connection, "HTTP/1.1 200 OK\r\n");
        }
        end(connection, Ending::CLOSE);
        return;
    }
}

void KeptAlivePeer::end(Poco::Net::StreamSocket& connection, Ending ending) const {
    switch (ending) {
        case Ending::CLOSE:
            break;
        case Ending::CLOSE_WITHOUT_ALERT:
            // The TLS layer's closing alert then finds the connection ended.
            ::shutdown(connection.impl()->sockfd(), SHUT_RDWR);
            break;
        case Ending::RESET:
            // Lingering with a zero time-out makes close send a reset instead of a normal end.
            connection.setLinger(true, 0);
            break;
    }
    try {
        connection.close();
    } catch (const Poco::Exception&) {
        // The closing alert of a connection already ended.
    }
}

}  // namespace QmsyTest
