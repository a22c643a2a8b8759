#include "tests/support/ScriptedHttpServer.h"

#include <Poco/Exception.h>
#include <Poco/Net/Context.h>
#include <Poco/Net/SecureServerSocket.h>
#include <Poco/Net/SecureStreamSocket.h>
#include <Poco/Net/SecureStreamSocketImpl.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/StreamSocket.h>
#include <Poco/Timespan.h>

#include <cstdlib>

#include "tests/support/HttpHead.h"

namespace QmsyTest {

namespace {

const Poco::Timespan POLL_INTERVAL(0, 50 * 1000);

// Reads one request from `socket` into `body`; false when the peer closed first, or broke the
// connection off (over TLS, a client that refused the handshake).
bool readRequest(Poco::Net::StreamSocket& socket, std::string& pending, std::string& body,
                 const std::atomic<bool>& stopping) {
    char buffer[4096];
    auto fill = [&]() {
        while (!stopping) {
            if (!socket.poll(POLL_INTERVAL, Poco::Net::Socket::SELECT_READ)) {
                continue;
            }
            int n = 0;
            try {
                n = socket.receiveBytes(buffer, sizeof buffer);
            } catch (const Poco::Exception&) {
                return false;
            }
            if (n <= 0) {
                return false;
            }
            pending.append(buffer, static_cast<size_t>(n));
            return true;
        }
        return false;
    };
    std::string::size_type end;
    while ((end = pending.find("\r\n\r\n")) == std::string::npos) {
        if (!fill()) {
            return false;
        }
    }
    const size_t length =
        std::strtoul(headField(pending.substr(0, end), "Content-Length").c_str(), nullptr, 10);
    pending.erase(0, end + 4);
    while (pending.size() < length) {
        if (!fill()) {
            return false;
        }
    }
    body = pending.substr(0, length);
    pending.erase(0, length);
    return true;
}

// Closes `socket`; over TLS the closing alert may find the client gone.
void closeQuietly(Poco::Net::StreamSocket& socket) {
    try {
        socket.close();
    } catch (const Poco::Exception&) {
        // Already gone.
    }
}

void writeReply(Poco::Net::StreamSocket& socket, int status, const std::string& body) {
    const std::string reply = "HTTP/1.1 " + std::to_string(status) +
                              " Scripted\r\nContent-Type: application/json\r\nContent-Length: " +
                              std::to_string(body.size()) + "\r\nConnection: Keep-Alive\r\n\r\n" +
                              body;
    socket.sendBytes(reply.data(), static_cast<int>(reply.size()));
}

}  // namespace

ScriptedHttpServer::ScriptedHttpServer(std::vector<Step> steps)
    : steps_(std::move(steps)), listener_(Poco::Net::SocketAddress("127.0.0.1", 0)) {
    port_ = listener_.address().port();
    thread_ = std::thread([this] { run(); });
}

ScriptedHttpServer::ScriptedHttpServer(std::vector<Step> steps, const std::string& certificateFile,
                                       const std::string& keyFile)
    : steps_(std::move(steps)),
      listener_(Poco::Net::SecureServerSocket(
          Poco::Net::SocketAddress("127.0.0.1", 0), 64,
          new Poco::Net::Context(Poco::Net::Context::SERVER_USE, keyFile, certificateFile, "",
                                 Poco::Net::Context::VERIFY_NONE))) {
    port_ = listener_.address().port();
    thread_ = std::thread([this] { run(); });
}

ScriptedHttpServer::~ScriptedHttpServer() {
    stopping_ = true;
    thread_.join();
}

std::vector<std::string> ScriptedHttpServer::bodies() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return bodies_;
}

void ScriptedHttpServer::waitForClosedConnections(int count) const {
    std::unique_lock<std::mutex> lock(mutex_);
    closed_.wait(lock, [&] { return closedConnections_ >= count; });
}

int ScriptedHttpServer::connections() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return connections_;
}

int ScriptedHttpServer::resumedConnections() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return resumedConnections_;
}

namespace {

const Poco::Timespan HANDSHAKE_WAIT(10, 0);

// Whether `socket` is TLS and its handshake, ended here, resumed an earlier TLS session; a
// handshake that fails, or does not come within HANDSHAKE_WAIT, is left for the first read to
// find.
bool resumedTlsSession(Poco::Net::StreamSocket& socket) {
    if (dynamic_cast<Poco::Net::SecureStreamSocketImpl*>(socket.impl()) == nullptr) {
        return false;
    }
    Poco::Net::SecureStreamSocket secure(socket);
    bool resumed = false;
    try {
        secure.setReceiveTimeout(HANDSHAKE_WAIT);
        secure.completeHandshake();
        resumed = secure.sessionWasReused();
        secure.setReceiveTimeout(Poco::Timespan(0));
    } catch (const Poco::Exception&) {
        // Left for the first read.
    }
    return resumed;
}

}  // namespace

void ScriptedHttpServer::run() {
    while (!stopping_) {
        if (!listener_.poll(POLL_INTERVAL, Poco::Net::Socket::SELECT_READ)) {
            continue;
        }
        Poco::Net::StreamSocket socket = listener_.acceptConnection();
        const bool resumed = resumedTlsSession(socket);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++connections_;
            resumedConnections_ += resumed ? 1 : 0;
        }
        const bool goOn = serve(socket);
        if (!goOn) {
            // Stop listening before the client sees the close, so that a reconnect is refused
            // rather than accepted into the backlog and reset.
            listener_.close();
            closeQuietly(socket);
            return;
        }
        closeQuietly(socket);
        std::lock_guard<std::mutex> lock(mutex_);
        ++closedConnections_;
        closed_.notify_all();
    }
}

bool ScriptedHttpServer::serve(Poco::Net::StreamSocket& socket) {
    std::string pending;
    std::string body;
    while (readRequest(socket, pending, body, stopping_)) {
        Step step{Step::Kind::REPLY, 500, "{}"};
        {
            std::lock_guard<std::mutex> lock(mutex_);
            bodies_.push_back(body);
            if (next_ < steps_.size()) {
                step = steps_[next_++];
            }
        }
        if (step.kind == Step::Kind::CLOSE) {
            return true;
        }
        if (step.kind == Step::Kind::CLOSE_AND_STOP) {
            return false;
        }
        try {
            if (step.kind == Step::Kind::RAW || step.kind == Step::Kind::RAW_AND_CLOSE ||
                step.kind == Step::Kind::RAW_AND_RESET) {
                socket.sendBytes(step.body.data(), static_cast<int>(step.body.size()));
            } else {
                writeReply(socket, step.status, step.body);
            }
            if (step.kind == Step::Kind::RAW_AND_RESET) {
                // Closed with a reset rather than the end of the stream; the reply has already
                // reached the client's side, which reads it before it sees the reset.
                socket.setLinger(true, 0);
            }
        } catch (const Poco::Exception&) {
            return true;
        }
        if (step.kind == Step::Kind::REPLY_AND_CLOSE || step.kind == Step::Kind::RAW_AND_CLOSE ||
            step.kind == Step::Kind::RAW_AND_RESET) {
            return true;
        }
    }
    return true;
}

}  // namespace QmsyTest
