/*
 * A serving thread polls the listener every POLL_STEP and starts one thread per accepted
 * connection. Each such thread reads the first request head, connects to the named loopback port,
 * records the target and the head, then copies bytes both ways. All shared state is guarded by
 * mutex_. Each settle call raises generation_, and a tunnel that spends a whole poll step with
 * nothing to read stores the generation it saw before waiting, so settle returns once every live
 * tunnel has gone quiet after the call or has ended.
 */
#include "tests/support/TunnelProxy.h"

#include <Poco/Exception.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/SocketAddress.h>

#include <gtest/gtest.h>

#include <linux/sockios.h>
#include <sys/ioctl.h>

#include <chrono>
#include <thread>
#include <utility>

namespace QmsyTest {

namespace {

// Zero seconds and 10000 microseconds, that is 10 ms: the longest the serving and relaying loops
// wait before checking stopped_ again.
const Poco::Timespan POLL_STEP(0, 10000);

// The request head from `client`, up to its empty line; empty when the client closed first.
std::string readHead(Poco::Net::StreamSocket& client) {
    std::string head;
    char c = 0;
    // Reads one byte at a time so that nothing past the empty line is taken from the socket; those
    // bytes are left for relay. At 65536 bytes it stops and returns what it has.
    while (head.size() < 65536 && head.find("\r\n\r\n") == std::string::npos) {
        if (client.receiveBytes(&c, 1) != 1) {
            return std::string();
        }
        head += c;
    }
    return head;
}

// Where a request's head asks to be joined to: "host:port" of a CONNECT request, or of an
// absolute "http://" target; empty for neither.
struct Target {
    std::string hostAndPort;
    bool tunnelled = false;
};
Target targetOf(const std::string& head) {
    const std::string connect = "CONNECT ";
    const std::string plain = " http://";
    Target target;
    std::size_t start = std::string::npos;
    if (head.compare(0, connect.size(), connect) == 0) {
        target.tunnelled = true;
        start = connect.size();
    } else if (head.find(' ') != std::string::npos && head.find(plain) == head.find(' ')) {
        start = head.find(plain) + plain.size();
    }
    if (start == std::string::npos) {
        return target;
    }
    const std::size_t end = head.find_first_of(target.tunnelled ? " " : "/ ", start);
    const std::size_t colon = head.rfind(':', end);
    // colon > start rejects a target without a port, whose only colon before end would be the one
    // in "http:". Such a target, or a head with no space after the target, leaves hostAndPort
    // empty and leads to a 502.
    if (end != std::string::npos && colon != std::string::npos && colon > start) {
        target.hostAndPort = head.substr(start, end - start);
    }
    return target;
}

// Ends `socket` with a reset (SO_LINGER 0), once the bytes written on it have reached the other
// end (none left unacknowledged; a second at most), which reads them before it sees the reset.
void reset(Poco::Net::StreamSocket& socket) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    int unsent = 0;
    // SIOCOUTQ reports the bytes still in the send queue; a failing ioctl ends the wait at once.
    while (std::chrono::steady_clock::now() < deadline &&
           ::ioctl(socket.impl()->sockfd(), SIOCOUTQ, &unsent) == 0 && unsent > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    try {
        socket.setLinger(true, 0);
        socket.close();
    } catch (const Poco::Exception&) {
        // Already gone.
    }
}

}  // namespace

TunnelProxy::TunnelProxy() : listener_(Poco::Net::SocketAddress("127.0.0.1", 0)) {
    port_ = listener_.address().port();
    thread_ = std::thread([this] { serve(); });
}

TunnelProxy::~TunnelProxy() {
    // serve sees stopped_ within a poll step. It is joined before the tunnel threads because only
    // it adds to tunnels_. A tunnel still reading its head can hold up its join until the 10 s
    // receive timeout.
    stopped_ = true;
    thread_.join();
    for (std::thread& tunnel : tunnels_) {
        tunnel.join();
    }
}

std::vector<std::string> TunnelProxy::targets() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return targets_;
}

std::vector<std::string> TunnelProxy::heads() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return heads_;
}

bool TunnelProxy::settle(std::chrono::milliseconds within) const {
    std::unique_lock<std::mutex> lock(mutex_);
    // Only a quiet step whose generation was read after this increment satisfies the wait, so
    // bytes that arrived earlier must be relayed first.
    const std::uint64_t wanted = ++generation_;
    const bool settled = quieted_.wait_for(lock, within, [&] {
        // A tunnel that was just accepted holds 0 here, so it keeps settle waiting until it first
        // goes quiet or ends.
        for (const auto& [number, generation] : quietAt_) {
            if (generation < wanted) {
                return false;
            }
        }
        return true;
    });
    if (!settled) {
        ADD_FAILURE() << "the proxy did not relay what it had within " << within.count() << " ms";
    }
    return settled;
}

void TunnelProxy::serve() {
    int tunnels = 0;
    while (!stopped_) {
        if (listener_.poll(POLL_STEP, Poco::Net::Socket::SELECT_READ)) {
            const int number = ++tunnels;
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                // Registered before the tunnel thread starts, so any settle call from here on also
                // waits for this connection.
                quietAt_[number] = 0;
            }
            tunnels_.emplace_back(
                [this, client = listener_.acceptConnection(), number] { tunnel(client, number); });
        }
    }
}

void TunnelProxy::tunnel(Poco::Net::StreamSocket client, int number) {
    // Whatever ends the tunnel, the client's side is closed before it counts as settled.
    struct Ended {
        TunnelProxy& proxy;
        Poco::Net::StreamSocket& client;
        int number;
        // Runs on every way out of tunnel, exceptions included; by then the peer socket, local to
        // the try block, has already gone out of scope.
        ~Ended() {
            try {
                client.close();
            } catch (const Poco::Exception&) {
                // Already gone.
            }
            const std::lock_guard<std::mutex> lock(proxy.mutex_);
            proxy.quietAt_.erase(number);
            proxy.quieted_.notify_all();
        }
    } ended{*this, client, number};
    try {
        // A client that stays silent for 10 s while its head is read ends the tunnel through the
        // Poco exception handler.
        client.setReceiveTimeout(Poco::Timespan(10, 0));
        const std::string head = readHead(client);
        const Target target = targetOf(head);
        if (target.hostAndPort.empty()) {
            const std::string refusal = "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n";
            client.sendBytes(refusal.data(), static_cast<int>(refusal.size()));
            return;
        }
        // Connected before the target is recorded, so a refused connection ends the tunnel without
        // appearing in targets or heads; the host part is ignored.
        Poco::Net::StreamSocket peer(Poco::Net::SocketAddress(
            "127.0.0.1", static_cast<Poco::UInt16>(std::stoi(
                             target.hostAndPort.substr(target.hostAndPort.rfind(':') + 1)))));
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            targets_.push_back(target.hostAndPort);
            heads_.push_back(head);
        }
        if (target.tunnelled) {
            const std::string established = "HTTP/1.1 200 Connection established\r\n\r\n";
            client.sendBytes(established.data(), static_cast<int>(established.size()));
        } else {
            // Only the head was taken from the client, so sending it first keeps the byte stream
            // intact.
            peer.sendBytes(head.data(), static_cast<int>(head.size()));
        }
        relay(client, peer, number);
    } catch (const Poco::Exception&) {
        // An end went away: the tunnel ends.
    } catch (const std::exception&) {
        // A port that is not a number: the tunnel ends.
    }
}

void TunnelProxy::relay(Poco::Net::StreamSocket& client, Poco::Net::StreamSocket& peer,
                        int number) {
    char buffer[16384];
    while (!stopped_) {
        std::uint64_t generation = 0;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            // Read before waiting, so a quiet step counts only for settle calls made before that
            // step began.
            generation = generation_;
        }
        Poco::Net::Socket::SocketList readable{client, peer};
        Poco::Net::Socket::SocketList writable;
        Poco::Net::Socket::SocketList failed;
        // select leaves in readable only the sockets that are ready; a zero return means a full
        // step passed with nothing to copy.
        if (Poco::Net::Socket::select(readable, writable, failed, POLL_STEP) == 0) {
            const std::lock_guard<std::mutex> lock(mutex_);
            quietAt_[number] = generation;
            quieted_.notify_all();
            continue;
        }
        for (Poco::Net::Socket& from : readable) {
            Poco::Net::StreamSocket& source = from == client ? client : peer;
            Poco::Net::StreamSocket& sink = from == client ? peer : client;
            int received = 0;
            try {
                received = source.receiveBytes(buffer, sizeof buffer);
            } catch (const Poco::Net::ConnectionResetException&) {
                // A reset from one end is passed on as a reset to the other; a zero-length read,
                // an orderly close, just returns so that the sockets close normally.
                reset(sink);
                return;
            }
            if (received <= 0) {
                return;
            }
            sink.sendBytes(buffer, received);
        }
    }
}

}  // namespace QmsyTest
