/*
 * Runs a one-thread loopback server that answers slowly. The constructor binds a free port and
 * starts serve(), which accepts one connection at a time and hands it to answer(); the destructor
 * sets stopped_ and joins the thread. Every wait is cut into polls or sleeps of STEP, so stopped_
 * is seen within about 10 ms and the destructor never waits long on a silent client.
 */
#include "tests/support/DribblingServer.h"

#include <Poco/Exception.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/StreamSocket.h>

namespace QmsyTest {

namespace {

// How long each poll or sleep lasts before stopped_ is checked again.
constexpr std::chrono::milliseconds STEP(10);

}  // namespace

DribblingServer::DribblingServer(std::string prompt, std::string dribble,
                                 std::chrono::milliseconds interval)
    : prompt_(std::move(prompt)),
      dribble_(std::move(dribble)),
      interval_(interval),
      listener_(Poco::Net::SocketAddress("127.0.0.1", 0)) {
    port_ = listener_.address().port();
    // The thread starts only after every member it reads has been set.
    thread_ = std::thread([this] { serve(); });
}

DribblingServer::~DribblingServer() {
    stopped_ = true;
    thread_.join();
}

std::string DribblingServer::replyHead(std::size_t length) {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
           std::to_string(length) + "\r\n\r\n";
}

bool DribblingServer::sleepUnlessStopped(std::chrono::milliseconds wait) const {
    const auto end = std::chrono::steady_clock::now() + wait;
    while (!stopped_ && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(STEP);
    }
    return !stopped_;
}

void DribblingServer::serve() {
    // Timespan takes seconds and microseconds: STEP of 10 ms becomes 10000 µs.
    const Poco::Timespan step(0, static_cast<long>(STEP.count() * 1000));
    while (!stopped_) {
        if (!listener_.poll(step, Poco::Net::Socket::SELECT_READ)) {
            continue;
        }
        Poco::Net::StreamSocket connection = listener_.acceptConnection();
        // Counted before answering, so a test sees the connection while it is still being served.
        ++connections_;
        try {
            answer(connection);
        } catch (const Poco::Exception&) {
            // The client went: serve the next one.
        }
    }
}

void DribblingServer::answer(Poco::Net::StreamSocket& connection) {
    const Poco::Timespan step(0, static_cast<long>(STEP.count() * 1000));
    char buffer[4096];
    while (!stopped_) {
        if (!connection.poll(step, Poco::Net::Socket::SELECT_READ)) {
            continue;
        }
        // Zero bytes means the client closed; answer returns and serve accepts the next
        // connection.
        if (connection.receiveBytes(buffer, sizeof buffer) <= 0) {
            return;
        }
        // The rest of a request that came in pieces.
        while (connection.poll(Poco::Timespan(0, 50000), Poco::Net::Socket::SELECT_READ)) {
            if (connection.receiveBytes(buffer, sizeof buffer) <= 0) {
                return;
            }
        }
        connection.sendBytes(prompt_.data(), static_cast<int>(prompt_.size()));
        ++prompts_;
        for (const char byte : dribble_) {
            // A wait of `interval` comes before each byte; when the server stops, it ends even in
            // the middle of the dribble.
            if (!sleepUnlessStopped(interval_)) {
                return;
            }
            connection.sendBytes(&byte, 1);
        }
    }
}

}  // namespace QmsyTest
