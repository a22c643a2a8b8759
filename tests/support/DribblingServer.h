// A peer on 127.0.0.1 that answers slowly: its answer at once up to a point, then the rest
// one byte at a time.
#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/StreamSocket.h>

namespace QmsyTest {

// Listens on a free port from construction until destruction and serves one connection at a
// time, until the client closes it: for each piece the client sends (a request, or a TLS
// client's hello), it writes `prompt` at once, then the bytes of `dribble` one every
// `interval`. It never closes a connection itself, so that only the client can end an
// exchange.
class DribblingServer {
  public:
    DribblingServer(std::string prompt, std::string dribble, std::chrono::milliseconds interval);
    ~DribblingServer();
    DribblingServer(const DribblingServer&) = delete;
    DribblingServer& operator=(const DribblingServer&) = delete;

    int port() const { return port_; }
    // Connections accepted so far.
    int connections() const { return connections_; }
    // Prompts written so far (one for each piece a client sent).
    int prompts() const { return prompts_; }

    // The head of an HTTP 200 reply announcing a body of `length` bytes.
    static std::string replyHead(std::size_t length);

  private:
    void serve();
    void answer(Poco::Net::StreamSocket& connection);
    // True unless the server is ending; waits up to `wait` in short steps.
    bool sleepUnlessStopped(std::chrono::milliseconds wait) const;

    const std::string prompt_;
    const std::string dribble_;
    const std::chrono::milliseconds interval_;
    Poco::Net::ServerSocket listener_;
    int port_ = 0;
    std::atomic<bool> stopped_{false};
    std::atomic<int> connections_{0};
    std::atomic<int> prompts_{0};
    std::thread thread_;
};

}  // namespace QmsyTest
