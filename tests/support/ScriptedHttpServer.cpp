/*
 * Serves HTTP on a loopback port for tests, over TLS when a certificate is given, answering each
 * request with the next scripted Step or with the Responder's Step. An acceptor thread polls the
 * listener and starts one thread per connection. Each of those runs serve(): it parses whole
 * requests out of the bytes read, records them, writes the chosen step and ends the connection as
 * the step's AfterStep says. A test can order an action on the connection left idle by the last
 * KEEP_OPEN step; the order goes through order_ under mutex_, and changed_ is notified when it is
 * done or the connection ends.
 */
#include "tests/support/ScriptedHttpServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace QmsyTest {

namespace {

// How long a wait for a descriptor lasts before the server looks at its orders and its end.
const int POLL_MILLISECONDS = 50;
// The longest a handshake, a closing alert or the departure of bytes before a reset may take.
const std::chrono::seconds PEER_WAIT(10);
// The longest actOnIdle waits for a connection busy with an earlier step.
const std::chrono::seconds ORDER_WAIT(10);

using Clock = std::chrono::steady_clock;

// For (200, "{}", "close") this gives "HTTP/1.1 200 Scripted", the JSON content type,
// "Content-Length: 2", "Connection: close", a blank line and "{}".
std::string replyText(int status, const std::string& body, const char* connection) {
    return "HTTP/1.1 " + std::to_string(status) +
           " Scripted\r\nContent-Type: application/json\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: " + connection + "\r\n\r\n" + body;
}

// OpenSSL's errors of this thread, oldest first, the queue emptied.
std::string tlsErrors() {
    std::string text;
    // ERR_get_error takes each code off the queue, so the loop ends at 0 with the queue empty.
    for (unsigned long code = ERR_get_error(); code != 0; code = ERR_get_error()) {
        char line[256];
        ERR_error_string_n(code, line, sizeof line);
        text += (text.empty() ? "" : "; ") + std::string(line);
    }
    return text;
}

// " Host\t" becomes "Host"; a text of blanks only becomes empty.
std::string trimmed(const std::string& text) {
    const std::string::size_type first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return std::string();
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Takes one whole request off the front of `pending` into `request`; false when `pending` does
// not hold one yet.
bool takeRequest(std::string& pending, ScriptedHttpServer::Request& request) {
    // Nothing is parsed until the blank line ending the head has arrived.
    const std::string::size_type end = pending.find("\r\n\r\n");
    if (end == std::string::npos) {
        return false;
    }
    ScriptedHttpServer::Request read;
    std::string::size_type line = 0;
    while (line < end) {
        std::string::size_type next = pending.find("\r\n", line);
        // The last line of the head ends at `end`, not at the CRLF of the blank line.
        if (next == std::string::npos || next > end) {
            next = end;
        }
        const std::string text = pending.substr(line, next - line);
        if (line == 0) {
            const std::string::size_type method = text.find(' ');
            read.method = text.substr(0, method);
            if (method != std::string::npos) {
                // "POST /a HTTP/1.1" gives method "POST" and target "/a".
                read.target = text.substr(method + 1, text.find(' ', method + 1) - method - 1);
            }
        } else {
            const std::string::size_type colon = text.find(':');
            // A line without a colon becomes a field named by the whole trimmed line, with an
            // empty value.
            read.fields.emplace_back(
                trimmed(text.substr(0, colon)),
                colon == std::string::npos ? std::string() : trimmed(text.substr(colon + 1)));
        }
        line = next + 2;
    }
    // Without a Content-Length field, strtoul of "" gives 0 and the body is empty.
    const size_t length = std::strtoul(read.field("Content-Length").c_str(), nullptr, 10);
    // The whole body must have arrived: with the head ending at 40 and a length of 5, 49 bytes are
    // needed.
    if (pending.size() < end + 4 + length) {
        return false;
    }
    read.body = pending.substr(end + 4, length);
    // Only this request is erased, so the bytes of a following pipelined request stay in
    // `pending`.
    pending.erase(0, end + 4 + length);
    request = std::move(read);
    return true;
}

// Closing a connection the client has gone from may write into it: that fails with EPIPE
// instead of ending the process.
void blockBrokenPipes() {
    // The mask is per thread, so each connection thread calls this itself.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
}

}  // namespace

std::string ScriptedHttpServer::Request::field(const std::string& name) const {
    // The first field with that name, compared without regard to case, wins.
    for (const auto& field : fields) {
        if (strcasecmp(field.first.c_str(), name.c_str()) == 0) {
            return field.second;
        }
    }
    return std::string();
}

ScriptedHttpServer::Step ScriptedHttpServer::reply(int status, const std::string& body) {
    return {replyText(status, body, "Keep-Alive"), AfterStep::KEEP_OPEN};
}

// Announces Keep-Alive yet closes after writing, so a client that expects to reuse the connection
// finds it closed.
ScriptedHttpServer::Step ScriptedHttpServer::replyAndClose(int status, const std::string& body) {
    return {replyText(status, body, "Keep-Alive"), AfterStep::CLOSE};
}

// Announces "Connection: close" and closes after writing.
ScriptedHttpServer::Step ScriptedHttpServer::closingReply(int status, const std::string& body) {
    return {replyText(status, body, "close"), AfterStep::CLOSE};
}

struct ScriptedHttpServer::TlsContext {
    // The context is freed with SSL_CTX_free when the TlsContext is destroyed.
    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context{nullptr, &SSL_CTX_free};
};

// One accepted connection, owned by its thread.
struct ScriptedHttpServer::Connection {
    // `stopping` refers to the server's flag. The Connection lives on its thread's stack, which
    // the destructor joins before the flag goes away.
    Connection(int descriptor, int number, const std::atomic<bool>& stopping)
        : descriptor(descriptor), number(number), stopping(stopping) {}
    ~Connection() {
        // Frees only what release() has not already freed and set to null or -1.
        if (ssl != nullptr) {
            SSL_free(ssl);
        }
        if (descriptor >= 0) {
            ::close(descriptor);
        }
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    enum class Read { DATA, NOTHING_YET, END };

    // Waits up to `milliseconds` for `events` on the descriptor; false when they did not come.
    bool await(short events, int milliseconds) const {
        pollfd wanted{descriptor, events, 0};
        // Callers ignore the result and simply retry their operation after the wait.
        return ::poll(&wanted, 1, milliseconds) > 0;
    }

    // Reads what has come into `pending`, without waiting.
    Read readSome() {
        char buffer[16384];
        if (ssl == nullptr) {
            // recv giving 0 (the client closed) or a hard error is END; only a would-block or an
            // interrupt is NOTHING_YET.
            const ssize_t n = ::recv(descriptor, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) {
                pending.append(buffer, static_cast<size_t>(n));
                return Read::DATA;
            }
            return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                       ? Read::NOTHING_YET
                       : Read::END;
        }
        // The queue is cleared first, so SSL_get_error judges this call alone.
        ERR_clear_error();
        const int n = SSL_read(ssl, buffer, sizeof buffer);
        if (n > 0) {
            pending.append(buffer, static_cast<size_t>(n));
            return Read::DATA;
        }
        const int error = SSL_get_error(ssl, n);
        ERR_clear_error();
        return error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE ? Read::NOTHING_YET
                                                                             : Read::END;
    }

    // Runs `operation` (an SSL call) until it succeeds, waiting on the descriptor as OpenSSL
    // asks; false when it fails, PEER_WAIT passes or the server ends.
    template <typename Operation>
    bool drive(Operation operation) {
        // The deadline covers the whole operation, not each retry.
        const Clock::time_point deadline = Clock::now() + PEER_WAIT;
        while (!stopping && Clock::now() < deadline) {
            ERR_clear_error();
            const int result = operation();
            if (result > 0) {
                return true;
            }
            const int error = SSL_get_error(ssl, result);
            if (error == SSL_ERROR_WANT_READ) {
                await(POLLIN, POLL_MILLISECONDS);
            } else if (error == SSL_ERROR_WANT_WRITE) {
                await(POLLOUT, POLL_MILLISECONDS);
            } else {
                ERR_clear_error();
                return false;
            }
        }
        return false;
    }

    // Writes `bytes` whole; false when the connection failed or the server ends.
    bool write(const std::string& bytes) {
        size_t written = 0;
        while (written < bytes.size()) {
            if (stopping) {
                return false;
            }
            const size_t left = bytes.size() - written;
            if (ssl == nullptr) {
                const ssize_t n =
                    ::send(descriptor, bytes.data() + written, left, MSG_DONTWAIT | MSG_NOSIGNAL);
                if (n >= 0) {
                    written += static_cast<size_t>(n);
                } else if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
                    await(POLLOUT, POLL_MILLISECONDS);
                } else {
                    return false;
                }
                continue;
            }
            ERR_clear_error();
            // At most 1 MiB per call, so the count fits SSL_write's int. With partial writes
            // enabled, fewer bytes may be taken, and the loop continues from there.
            const int n = SSL_write(ssl, bytes.data() + written,
                                    static_cast<int>(std::min<size_t>(left, 1 << 20)));
            if (n > 0) {
                written += static_cast<size_t>(n);
                continue;
            }
            const int error = SSL_get_error(ssl, n);
            ERR_clear_error();
            if (error == SSL_ERROR_WANT_WRITE) {
                await(POLLOUT, POLL_MILLISECONDS);
            } else if (error == SSL_ERROR_WANT_READ) {
                await(POLLIN, POLL_MILLISECONDS);
            } else {
                return false;
            }
        }
        return true;
    }

    // Reads and drops what has come, so that closing the descriptor sends FIN, not RST.
    void dropUnread() const {
        char buffer[16384];
        // Reads until nothing is left; closing a socket with unread received data would reset the
        // connection instead.
        while (::recv(descriptor, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
        }
    }

    // Waits until the bytes written have reached the client (none left unacknowledged), for
    // PEER_WAIT at most.
    void awaitDeparture() const {
        const Clock::time_point deadline = Clock::now() + PEER_WAIT;
        int unsent = 0;
        // SIOCOUTQ reports the bytes in the send queue not yet acknowledged. The wait ends at
        // zero, at an ioctl failure, at the deadline, or when the server stops.
        while (!stopping && Clock::now() < deadline &&
               ::ioctl(descriptor, SIOCOUTQ, &unsent) == 0 && unsent > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // Set to -1 by release(), which serve() checks to know the connection has ended.
    int descriptor;
    const int number;
    const std::atomic<bool>& stopping;
    SSL* ssl = nullptr;
    std::string pending;
    // TLS's closing alert was sent alone: the connection takes no further request.
    bool alerted = false;
};

ScriptedHttpServer::ScriptedHttpServer(std::vector<Step> steps)
    : ScriptedHttpServer(std::move(steps), Responder(), std::string(), std::string()) {}

ScriptedHttpServer::ScriptedHttpServer(std::initializer_list<Step> steps)
    : ScriptedHttpServer(std::vector<Step>(steps)) {}

ScriptedHttpServer::ScriptedHttpServer(std::vector<Step> steps, const std::string& certificateFile,
                                       const std::string& keyFile)
    : ScriptedHttpServer(std::move(steps), Responder(), certificateFile, keyFile) {}

ScriptedHttpServer::ScriptedHttpServer(Responder responder)
    : ScriptedHttpServer({}, std::move(responder), std::string(), std::string()) {}

ScriptedHttpServer::ScriptedHttpServer(Responder responder, const std::string& certificateFile,
                                       const std::string& keyFile)
    : ScriptedHttpServer({}, std::move(responder), certificateFile, keyFile) {}

ScriptedHttpServer::ScriptedHttpServer(std::vector<Step> steps, Responder responder,
                                       const std::string& certificateFile,
                                       const std::string& keyFile)
    : steps_(std::move(steps)), responder_(std::move(responder)) {
    // An empty certificate path means plain HTTP, with tls_ left null.
    if (!certificateFile.empty()) {
        tls_ = std::make_unique<TlsContext>();
        tls_->context.reset(SSL_CTX_new(TLS_server_method()));
        SSL_CTX* const context = tls_->context.get();
        // A session id context is set so that sessions can be resumed; handshake() counts the
        // resumed ones. sizeof minus 1 leaves out the terminating zero.
        static const unsigned char SESSION_CONTEXT[] = "qmsy-scripted-peer";
        if (context == nullptr ||
            SSL_CTX_use_certificate_chain_file(context, certificateFile.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(context, keyFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
            SSL_CTX_set_session_id_context(context, SESSION_CONTEXT, sizeof SESSION_CONTEXT - 1) !=
                1) {
            throw std::runtime_error("the scripted peer's TLS context: " + tlsErrors());
        }
        // SSL_write may then take fewer bytes than asked, which Connection::write loops over.
        SSL_CTX_set_mode(context, SSL_MODE_ENABLE_PARTIAL_WRITE);
    }
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Loopback with port 0: the system picks a free port, which getsockname reads back.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 ||
        ::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 64) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // errno is taken before close can change it.
        const std::string reason = std::strerror(errno);
        if (listener_ >= 0) {
            ::close(listener_);
        }
        throw std::runtime_error("the scripted peer does not listen: " + reason);
    }
    port_ = ntohs(address.sin_port);
    // The acceptor starts only after the listener and the port are ready.
    acceptor_ = std::thread([this] { accept(); });
}

ScriptedHttpServer::~ScriptedHttpServer() {
    stopping_ = true;
    // The acceptor is joined first, so connectionThreads_ no longer grows while it is walked. Each
    // connection thread sees stopping_ within one poll interval.
    acceptor_.join();
    // The acceptor has ended: no thread is added any more.
    for (std::thread& thread : connectionThreads_) {
        thread.join();
    }
    ::close(listener_);
}

std::vector<std::string> ScriptedHttpServer::bodies() const {
    // Connection threads append to requests_, so every reader copies under mutex_.
    const std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> bodies;
    for (const Request& request : requests_) {
        bodies.push_back(request.body);
    }
    return bodies;
}

std::vector<ScriptedHttpServer::Request> ScriptedHttpServer::requests() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

int ScriptedHttpServer::connections() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return connections_;
}

int ScriptedHttpServer::resumedConnections() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return resumedConnections_;
}

bool ScriptedHttpServer::waitForClosedConnections(int count,
                                                  std::chrono::milliseconds within) const {
    std::unique_lock<std::mutex> lock(mutex_);
    // release() notifies changed_ for every closed connection, so the predicate is checked again
    // after each one. A miss is recorded with ADD_FAILURE, which does not end the test.
    if (changed_.wait_for(lock, within, [&] { return closedConnections_ >= count; })) {
        return true;
    }
    ADD_FAILURE() << "the scripted peer closed " << closedConnections_ << " connections, not "
                  << count << ", within " << within.count() << " ms";
    return false;
}

bool ScriptedHttpServer::actOnIdle(const Step& step) {
    Order wanted;
    wanted.step = step;
    return order(wanted);
}

bool ScriptedHttpServer::sendOnIdle(TlsRecord record) {
    // Records exist only within TLS, so a plain server refuses them.
    if (!tls_) {
        return false;
    }
    Order wanted;
    wanted.isRecord = true;
    wanted.record = record;
    return order(wanted);
}

bool ScriptedHttpServer::order(const Order& wanted) {
    std::unique_lock<std::mutex> lock(mutex_);
    // No connection is idle after a KEEP_OPEN step, so the order is refused at once.
    if (idle_ == 0) {
        return false;
    }
    // Shared with the connection thread, so an order that timed out here stays valid if that
    // thread takes it later.
    const auto placed = std::make_shared<Order>(wanted);
    placed->connection = idle_;
    order_ = placed;
    const bool done = changed_.wait_for(lock, ORDER_WAIT, [&] { return placed->done; });
    // Cleared only when it is still the current order.
    if (order_ == placed) {
        order_.reset();
    }
    if (!done) {
        ADD_FAILURE() << "connection " << placed->connection
                      << " of the scripted peer did not come to the action on it within "
                      << ORDER_WAIT.count() << " s";
        return false;
    }
    return placed->result;
}

void ScriptedHttpServer::stopListening() {
    // exchange makes the shutdown happen once, however many steps ask to stop.
    if (listening_.exchange(false)) {
        // A listening socket shut down leaves its port bound but refuses new connections.
        ::shutdown(listener_, SHUT_RDWR);
    }
}

void ScriptedHttpServer::accept() {
    while (!stopping_ && listening_) {
        pollfd wanted{listener_, POLLIN, 0};
        // listening_ is checked again after the poll, since stopListening may have shut the socket
        // meanwhile.
        if (::poll(&wanted, 1, POLL_MILLISECONDS) <= 0 || !listening_) {
            continue;
        }
        // Non-blocking sockets are what readSome's and write's would-block handling relies on.
        const int descriptor = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (descriptor < 0) {
            continue;
        }
        const std::lock_guard<std::mutex> lock(mutex_);
        // Connections are numbered from 1; 0 in idle_ means no connection.
        const int number = ++connections_;
        connectionThreads_.emplace_back([this, descriptor, number] { serve(descriptor, number); });
    }
}

bool ScriptedHttpServer::handshake(Connection& connection) {
    connection.ssl = SSL_new(tls_->context.get());
    if (connection.ssl == nullptr || SSL_set_fd(connection.ssl, connection.descriptor) != 1) {
        ERR_clear_error();
        return false;
    }
    // This end takes the server's part of the handshake.
    SSL_set_accept_state(connection.ssl);
    if (!connection.drive([&] { return SSL_do_handshake(connection.ssl); })) {
        return false;
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    resumedConnections_ += SSL_session_reused(connection.ssl) == 1 ? 1 : 0;
    return true;
}

void ScriptedHttpServer::serve(int descriptor, int number) {
    blockBrokenPipes();
    Connection connection(descriptor, number, stopping_);
    // A plain connection is open at once; a TLS one only after a handshake. A failed handshake
    // skips the loop and the connection is released.
    bool open = !tls_ || handshake(connection);
    while (open && !stopping_) {
        Request request;
        // Requests already in `pending` are answered before more is read, so pipelined requests
        // get their steps in order. After a close alert, no request is taken.
        if (!connection.alerted && takeRequest(connection.pending, request)) {
            request.connection = number;
            open = perform(connection, stepFor(std::move(request)));
            continue;
        }
        const Connection::Read read = connection.readSome();
        if (read == Connection::Read::END) {
            break;
        }
        if (read == Connection::Read::DATA) {
            if (connection.alerted) {
                connection.pending.clear();
            }
            continue;
        }
        // Orders are taken only when no partial request is pending, so an action never cuts into a
        // request on its way.
        if (connection.pending.empty() && carryOutOrder(connection)) {
            // The ordered action may have closed the connection.
            open = connection.descriptor >= 0;
            continue;
        }
        // Waits up to 50 ms for data, then checks again for orders and stopping_.
        connection.await(POLLIN, POLL_MILLISECONDS);
    }
    if (connection.descriptor >= 0) {
        release(connection);
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    // An ended connection is no longer idle. An order still aimed at it fails, which wakes order()
    // at once instead of after ORDER_WAIT.
    if (idle_ == number) {
        idle_ = 0;
    }
    if (order_ && order_->connection == number && !order_->done) {
        order_->done = true;
        order_->result = false;
        changed_.notify_all();
    }
}

ScriptedHttpServer::Step ScriptedHttpServer::stepFor(Request request) {
    // The responder runs with mutex_ held, so it must not call requests(), bodies() or any other
    // member that locks it.
    const std::lock_guard<std::mutex> lock(mutex_);
    // Once the script is used up and no responder is set, each request gets a 500 with "{}".
    Step step = reply(500, "{}");
    if (responder_) {
        step = responder_(request);
    } else if (next_ < steps_.size()) {
        step = steps_[next_++];
    }
    // Only a KEEP_OPEN step leaves this connection idle. Any other step, or a request on another
    // connection, replaces or clears idle_.
    idle_ = step.ending == AfterStep::KEEP_OPEN ? request.connection : 0;
    requests_.push_back(std::move(request));
    return step;
}

bool ScriptedHttpServer::perform(Connection& connection, const Step& step) {
    if (step.ending == AfterStep::CLOSE_AND_STOP) {
        // Listening stops before the reply is written, so by the time the client reads it, new
        // connections are refused.
        stopListening();
    }
    if (!connection.write(step.bytes)) {
        // A failed write ends the connection and still counts it as closed.
        release(connection);
        return false;
    }
    end(connection, step.ending);
    return connection.descriptor >= 0;
}

void ScriptedHttpServer::end(Connection& connection, AfterStep ending) {
    switch (ending) {
        case AfterStep::KEEP_OPEN:
            return;
        case AfterStep::CLOSE:
        case AfterStep::CLOSE_AND_STOP:
            if (connection.ssl != nullptr) {
                // The alert may find the client gone; the connection ends all the same.
                connection.drive([&] { return SSL_shutdown(connection.ssl) >= 0 ? 1 : -1; });
            }
            // Unread data is dropped so the close sends FIN rather than RST.
            connection.dropUnread();
            break;
        case AfterStep::CLOSE_WITHOUT_ALERT:
            // A TLS connection is closed with no closing alert sent.
            connection.dropUnread();
            break;
        case AfterStep::RESET: {
            connection.awaitDeparture();
            const linger abortive{1, 0};
            ::setsockopt(connection.descriptor, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
            break;
        }
    }
    release(connection);
}

void ScriptedHttpServer::release(Connection& connection) {
    if (connection.ssl != nullptr) {
        SSL_free(connection.ssl);
        connection.ssl = nullptr;
    }
    ::close(connection.descriptor);
    // -1 marks the connection as released, so serve() does not release it a second time.
    connection.descriptor = -1;
    const std::lock_guard<std::mutex> lock(mutex_);
    // Counted under mutex_ and notified, for waitForClosedConnections.
    ++closedConnections_;
    changed_.notify_all();
}

bool ScriptedHttpServer::carryOutOrder(Connection& connection) {
    std::shared_ptr<Order> taken;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Only the targeted connection may take the order, and only once.
        if (!order_ || order_->connection != connection.number || order_->taken) {
            return false;
        }
        taken = order_;
        taken->taken = true;
        // An action that ends the connection clears idle_ at once, so no further order can target
        // it.
        if (taken->isRecord ? taken->record == TlsRecord::CLOSE_ALERT
                            : taken->step.ending != AfterStep::KEEP_OPEN) {
            idle_ = 0;
        }
    }
    const bool result = taken->isRecord ? writeRecord(connection, taken->record)
                                        : (perform(connection, taken->step), true);
    const std::lock_guard<std::mutex> lock(mutex_);
    taken->done = true;
    taken->result = result;
    changed_.notify_all();
    return true;
}

bool ScriptedHttpServer::writeRecord(Connection& connection, TlsRecord record) {
    SSL* const ssl = connection.ssl;
    switch (record) {
        case TlsRecord::KEY_UPDATE:
            // A key update that asks the client to update too; driving the handshake sends the
            // pending record.
            return SSL_key_update(ssl, SSL_KEY_UPDATE_REQUESTED) == 1 &&
                   connection.drive([&] { return SSL_do_handshake(ssl); });
        case TlsRecord::SESSION_TICKET:
            // A new session ticket, sent by driving the handshake in the same way.
            return SSL_new_session_ticket(ssl) == 1 &&
                   connection.drive([&] { return SSL_do_handshake(ssl); });
        case TlsRecord::CLOSE_ALERT:
            // Set before the alert, so serve() takes no further request. The connection itself
            // stays open, since the alert is sent alone.
            connection.alerted = true;
            return connection.drive([&] { return SSL_shutdown(ssl) >= 0 ? 1 : -1; });
    }
    return false;
}

}  // namespace QmsyTest
