// A proxy on 127.0.0.1 that tunnels CONNECT requests, and relays plain HTTP requests, to the
// loopback.
#pragma once

#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/StreamSocket.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace QmsyTest {

// Listens on a free port from construction until destruction. Each connection's CONNECT
// request for "host:port" is tunnelled to that port of 127.0.0.1, whatever the host (so a
// certificate may name a host no resolver knows), until either end closes its side; the
// other end is then closed too. A connection whose first request names an absolute
// "http://host:port/..." target is joined the same way to that port, its requests and replies
// relayed as they are, the first included. A request it can do neither with is answered 502
// and closed. An end that fails (a reset) is passed on as a reset; any other end as a close.
class TunnelProxy {
  public:
    TunnelProxy();
    ~TunnelProxy();
    TunnelProxy(const TunnelProxy&) = delete;
    TunnelProxy& operator=(const TunnelProxy&) = delete;

    int port() const { return port_; }
    // The targets ("host:port") of the connections tunnelled or relayed so far, oldest first.
    std::vector<std::string> targets() const;
    // The first request head of each connection tunnelled or relayed so far (the CONNECT
    // request, or the first plain request), up to its empty line, oldest first.
    std::vector<std::string> heads() const;
    // Waits until every byte that reached the proxy before the call has been relayed, and every
    // connection whose other end had ended by then has ended its side too: true. When `within`
    // passes first, adds a test failure and returns false.
    bool settle(std::chrono::milliseconds within = std::chrono::seconds(10)) const;

  private:
    void serve();
    void tunnel(Poco::Net::StreamSocket client, int number);
    // Copies bytes both ways until an end closes or the proxy stops; tunnel `number` is noted
    // quiet each time it finds nothing to copy.
    void relay(Poco::Net::StreamSocket& client, Poco::Net::StreamSocket& peer, int number);

    Poco::Net::ServerSocket listener_;
    int port_ = 0;
    std::atomic<bool> stopped_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> targets_;
    std::vector<std::string> heads_;
    mutable std::condition_variable quieted_;
    // Counts the calls of settle; each live tunnel's count when it last found nothing to copy.
    mutable std::uint64_t generation_ = 0;
    std::map<int, std::uint64_t> quietAt_;
    std::vector<std::thread> tunnels_;
    std::thread thread_;
};

}  // namespace QmsyTest
