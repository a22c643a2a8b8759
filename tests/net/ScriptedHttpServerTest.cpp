// The tests' scripted peer as a plain client sees it (Poco's socket, OpenSSL's client on its
// descriptor): how each ending of a connection looks, that TLS records without data carry
// nothing to read, that resumed handshakes are counted, and which request takes which step.
#include "tests/support/ScriptedHttpServer.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <Poco/Net/NetException.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/StreamSocket.h>
#include <Poco/Timespan.h>

#include <fcntl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/support/TestCertificates.h"

namespace {

using QmsyTest::ScriptedHttpServer;
using AfterStep = ScriptedHttpServer::AfterStep;
using TlsRecord = ScriptedHttpServer::TlsRecord;

// The longest a client of these tests waits for a byte or a connection's end.
const std::chrono::seconds PEER_CLIENT_WAIT(10);

using PeerClientContext = std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)>;

// OpenSSL's client context trusting `caFile` alone, checking the peer's certificate.
PeerClientContext peerClientContext(const std::string& caFile) {
    PeerClientContext context(SSL_CTX_new(TLS_client_method()), &SSL_CTX_free);
    SSL_CTX_load_verify_locations(context.get(), caFile.c_str(), nullptr);
    SSL_CTX_set_verify(context.get(), SSL_VERIFY_PEER, nullptr);
    return context;
}

// A POST of `body` to `target`, with a field X-Name: `name`.
std::string peerRequest(const std::string& target, const std::string& name,
                        const std::string& body) {
    return "POST " + target + " HTTP/1.1\r\nHost: localhost\r\nX-Name:  " + name +
           " \r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// How the end of a connection looks to the client once it has read every byte before it.
enum class SeenEnd {
    // Plain: the end of the stream.
    FIN,
    RESET,
    // TLS's closing alert, then the end of the stream.
    ALERT_THEN_FIN,
    // The alert, the TCP connection left open.
    ALERT_ALONE,
    // The end of the stream without the alert before it.
    FIN_WITHOUT_ALERT,
    // Nothing within the wait.
    NONE,
};

// One connection to the peer on 127.0.0.1, plain or, given a context, TLS checked for `host`
// (resuming `session` when given one); each read waits PEER_CLIENT_WAIT at most.
class PeerClient {
  public:
    explicit PeerClient(int port, SSL_CTX* tls = nullptr, const std::string& host = "localhost",
                        SSL_SESSION* session = nullptr)
        : socket_(Poco::Net::SocketAddress("127.0.0.1", static_cast<Poco::UInt16>(port))) {
        socket_.setReceiveTimeout(Poco::Timespan(PEER_CLIENT_WAIT.count(), 0));
        socket_.setSendTimeout(Poco::Timespan(PEER_CLIENT_WAIT.count(), 0));
        if (tls == nullptr) {
            return;
        }
        ssl_ = SSL_new(tls);
        SSL_set_fd(ssl_, descriptor());
        SSL_set_tlsext_host_name(ssl_, host.c_str());
        SSL_set1_host(ssl_, host.c_str());
        if (session != nullptr) {
            SSL_set_session(ssl_, session);
        }
        SSL_set_msg_callback(ssl_, &PeerClient::noteMessage);
        SSL_set_msg_callback_arg(ssl_, this);
        handshook_ = SSL_connect(ssl_) == 1;
        ERR_clear_error();
    }
    ~PeerClient() {
        if (ssl_ != nullptr) {
            SSL_free(ssl_);
        }
    }
    PeerClient(const PeerClient&) = delete;
    PeerClient& operator=(const PeerClient&) = delete;

    bool handshook() const { return handshook_; }
    bool resumed() const { return SSL_session_reused(ssl_) == 1; }
    SSL* ssl() const { return ssl_; }
    // The TLS handshake messages of `type` received (key updates, session tickets).
    int received(int type) const {
        return static_cast<int>(std::count(messages_.begin(), messages_.end(), type));
    }

    void send(const std::string& bytes) {
        if (ssl_ == nullptr) {
            socket_.sendBytes(bytes.data(), static_cast<int>(bytes.size()));
            return;
        }
        ASSERT_EQ(static_cast<int>(bytes.size()),
                  SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size())));
    }

    // Reads `count` bytes; fewer when the connection ends or fails first.
    std::string read(size_t count) {
        std::string bytes;
        while (bytes.size() < count) {
            char buffer[16384];
            const int wanted = static_cast<int>(std::min(sizeof buffer, count - bytes.size()));
            const int n = ssl_ == nullptr
                              ? static_cast<int>(::recv(descriptor(), buffer, wanted, 0))
                              : SSL_read(ssl_, buffer, wanted);
            if (n <= 0) {
                ERR_clear_error();
                break;
            }
            bytes.append(buffer, static_cast<size_t>(n));
        }
        return bytes;
    }

    // Reads up to the connection's end, the bytes before it into `rest`; after TLS's closing
    // alert waits `finWait` for the end of the stream.
    SeenEnd end(std::string& rest, std::chrono::milliseconds finWait = PEER_CLIENT_WAIT) {
        char buffer[16384];
        for (;;) {
            if (ssl_ == nullptr) {
                const ssize_t n = ::recv(descriptor(), buffer, sizeof buffer, 0);
                if (n > 0) {
                    rest.append(buffer, static_cast<size_t>(n));
                    continue;
                }
                return n == 0 ? SeenEnd::FIN : errno == ECONNRESET ? SeenEnd::RESET : SeenEnd::NONE;
            }
            errno = 0;
            const int n = SSL_read(ssl_, buffer, sizeof buffer);
            if (n > 0) {
                rest.append(buffer, static_cast<size_t>(n));
                continue;
            }
            const int error = SSL_get_error(ssl_, n);
            const int failure = errno;
            const bool eof = ERR_GET_REASON(ERR_peek_error()) == SSL_R_UNEXPECTED_EOF_WHILE_READING;
            ERR_clear_error();
            if (error == SSL_ERROR_ZERO_RETURN) {
                socket_.setReceiveTimeout(Poco::Timespan(finWait.count() * 1000));
                const ssize_t after = ::recv(descriptor(), buffer, sizeof buffer, 0);
                return after == 0                     ? SeenEnd::ALERT_THEN_FIN
                       : after < 0 && errno == EAGAIN ? SeenEnd::ALERT_ALONE
                                                      : SeenEnd::NONE;
            }
            if (eof || (error == SSL_ERROR_SYSCALL && failure == 0)) {
                return SeenEnd::FIN_WITHOUT_ALERT;
            }
            return failure == ECONNRESET ? SeenEnd::RESET : SeenEnd::NONE;
        }
    }

    // Reads what comes, without waiting for application data, until `reached` holds: true then;
    // false when a byte of application data came, the connection ended or PEER_CLIENT_WAIT
    // passed.
    bool readsNothingUntil(const std::function<bool()>& reached) {
        const int flags = ::fcntl(descriptor(), F_GETFL);
        ::fcntl(descriptor(), F_SETFL, flags | O_NONBLOCK);
        const auto deadline = std::chrono::steady_clock::now() + PEER_CLIENT_WAIT;
        bool nothing = true;
        while (nothing && !reached() && std::chrono::steady_clock::now() < deadline) {
            pollfd wanted{descriptor(), POLLIN, 0};
            ::poll(&wanted, 1, 100);
            char buffer[256];
            const int n = SSL_read(ssl_, buffer, sizeof buffer);
            nothing = n <= 0 && SSL_get_error(ssl_, n) == SSL_ERROR_WANT_READ;
            ERR_clear_error();
        }
        ::fcntl(descriptor(), F_SETFL, flags);
        return nothing && reached();
    }

    void close() { socket_.close(); }
    // Sends TLS's closing alert, then closes: the session stays resumable.
    void closeWithAlert() {
        SSL_shutdown(ssl_);
        ERR_clear_error();
        socket_.close();
    }

  private:
    int descriptor() const { return socket_.impl()->sockfd(); }

    static void noteMessage(int writing, int, int contentType, const void* message, size_t length,
                            SSL*, void* client) {
        if (writing == 0 && contentType == SSL3_RT_HANDSHAKE && length > 0) {
            static_cast<PeerClient*>(client)->messages_.push_back(
                static_cast<const unsigned char*>(message)[0]);
        }
    }

    Poco::Net::StreamSocket socket_;
    SSL* ssl_ = nullptr;
    bool handshook_ = false;
    std::vector<int> messages_;
};

// Whether the peer on `port` accepts a new connection.
bool acceptsConnections(int port) {
    try {
        Poco::Net::StreamSocket(
            Poco::Net::SocketAddress("127.0.0.1", static_cast<Poco::UInt16>(port)));
        return true;
    } catch (const Poco::Net::ConnectionRefusedException&) {
        return false;
    }
}

class ScriptedHttpServerTest : public ::testing::Test {
  protected:
    ScriptedHttpServerTest()
        : certificates_(QmsyTest::makeTestCertificates(dir_.file("tls"))),
          tls_(peerClientContext(certificates_.caFile)) {}

    std::unique_ptr<ScriptedHttpServer> serve(const std::vector<ScriptedHttpServer::Step>& steps,
                                              bool overTls) const {
        if (overTls) {
            return std::make_unique<ScriptedHttpServer>(steps, certificates_.certificateFile,
                                                        certificates_.keyFile);
        }
        return std::make_unique<ScriptedHttpServer>(steps);
    }

    const QmsyTest::TempDir dir_;
    const QmsyTest::TestCertificates certificates_;
    const PeerClientContext tls_;
};

// Each ending, after a step's bytes or after bytes written on the idle connection, plain and
// over TLS: the bytes before it are read whole (also before a reset), then the connection's
// end shows as it should; a connection kept takes the next request; after a close and stop
// no connection is accepted any more.
TEST_F(ScriptedHttpServerTest, EachEndingLooksAsItShouldToAClient) {
    const std::string bytes =
        "HTTP/1.1 200 OK\r\nContent-Length: 20000\r\n\r\n" + std::string(20000, 'x');
    const ScriptedHttpServer::Step first = ScriptedHttpServer::reply(200, "first");
    const ScriptedHttpServer::Step second = ScriptedHttpServer::reply(200, "second");
    const struct {
        const char* name;
        AfterStep ending;
        // NONE: the connection is kept.
        SeenEnd plain;
        SeenEnd overTls;
    } cases[] = {
        {"kept open", AfterStep::KEEP_OPEN, SeenEnd::NONE, SeenEnd::NONE},
        {"closed", AfterStep::CLOSE, SeenEnd::FIN, SeenEnd::ALERT_THEN_FIN},
        {"closed without the alert", AfterStep::CLOSE_WITHOUT_ALERT, SeenEnd::FIN,
         SeenEnd::FIN_WITHOUT_ALERT},
        {"reset", AfterStep::RESET, SeenEnd::RESET, SeenEnd::RESET},
        {"closed and stopped", AfterStep::CLOSE_AND_STOP, SeenEnd::FIN, SeenEnd::ALERT_THEN_FIN},
    };
    for (const bool overTls : {false, true}) {
        for (const bool onIdle : {false, true}) {
            for (const auto& c : cases) {
                const std::string label = std::string(c.name) + (overTls ? ", TLS" : ", plain") +
                                          (onIdle ? ", on the idle connection" : ", a step");
                const ScriptedHttpServer::Step step{bytes, c.ending};
                const auto server = serve({onIdle ? first : step, second}, overTls);
                PeerClient client(server->port(), overTls ? tls_.get() : nullptr);
                ASSERT_EQ(overTls, client.handshook()) << label;
                client.send(peerRequest("/", "a", "x"));
                if (onIdle) {
                    EXPECT_EQ(first.bytes, client.read(first.bytes.size())) << label;
                    EXPECT_TRUE(server->actOnIdle(step)) << label;
                }
                const std::string read = client.read(bytes.size());
                EXPECT_TRUE(read == bytes) << label << ": " << read.size() << " bytes read";
                const SeenEnd expected = overTls ? c.overTls : c.plain;
                if (expected == SeenEnd::NONE) {
                    client.send(peerRequest("/", "b", "y"));
                    EXPECT_EQ(second.bytes, client.read(second.bytes.size())) << label;
                } else {
                    std::string rest;
                    EXPECT_EQ(expected, client.end(rest)) << label;
                    EXPECT_EQ("", rest) << label;
                    EXPECT_TRUE(server->waitForClosedConnections(1)) << label;
                    EXPECT_FALSE(server->actOnIdle(ScriptedHttpServer::raw("late")))
                        << label << ": no connection waits";
                }
                EXPECT_EQ(c.ending != AfterStep::CLOSE_AND_STOP, acceptsConnections(server->port()))
                    << label;
            }
        }
    }
}

// A key update and a new session ticket on the idle connection reach the client (its TLS layer
// reads them) without a byte for it to read: its next request reads its own reply, whole and
// alone. TLS's closing alert alone leaves the TCP connection open until the client ends it. A
// plain server has no such records to send.
TEST_F(ScriptedHttpServerTest, TlsRecordsWithoutDataCarryNoBytesAClientReads) {
    const ScriptedHttpServer::Step first = ScriptedHttpServer::reply(200, "first");
    const ScriptedHttpServer::Step second = ScriptedHttpServer::reply(200, "second");
    const auto server = serve({first, second}, true);
    EXPECT_FALSE(server->sendOnIdle(TlsRecord::KEY_UPDATE)) << "no connection waits yet";
    PeerClient client(server->port(), tls_.get());
    ASSERT_TRUE(client.handshook());
    client.send(peerRequest("/", "a", "x"));
    EXPECT_EQ(first.bytes, client.read(first.bytes.size()));
    const int tickets = client.received(SSL3_MT_NEWSESSION_TICKET);
    EXPECT_LT(0, tickets) << "tickets after the handshake";

    EXPECT_TRUE(server->sendOnIdle(TlsRecord::KEY_UPDATE));
    EXPECT_TRUE(client.readsNothingUntil([&] { return client.received(SSL3_MT_KEY_UPDATE) == 1; }))
        << "the key update";
    EXPECT_TRUE(server->sendOnIdle(TlsRecord::SESSION_TICKET));
    EXPECT_TRUE(client.readsNothingUntil([&] {
        return client.received(SSL3_MT_NEWSESSION_TICKET) == tickets + 1;
    })) << "the ticket";
    client.send(peerRequest("/", "b", "y"));
    EXPECT_EQ(second.bytes, client.read(second.bytes.size()));
    EXPECT_EQ(2u, server->requests().size());

    EXPECT_TRUE(server->sendOnIdle(TlsRecord::CLOSE_ALERT));
    std::string rest;
    EXPECT_EQ(SeenEnd::ALERT_ALONE, client.end(rest, std::chrono::milliseconds(500)));
    EXPECT_EQ("", rest);
    EXPECT_FALSE(server->sendOnIdle(TlsRecord::KEY_UPDATE)) << "the connection takes no request";
    client.close();
    EXPECT_TRUE(server->waitForClosedConnections(1));

    const auto plain = serve({first}, false);
    PeerClient plainClient(plain->port());
    plainClient.send(peerRequest("/", "a", "x"));
    EXPECT_EQ(first.bytes, plainClient.read(first.bytes.size()));
    EXPECT_FALSE(plain->sendOnIdle(TlsRecord::SESSION_TICKET));
}

// A connection whose handshake resumed the TLS session of an earlier one is counted, a full
// handshake is not.
TEST_F(ScriptedHttpServerTest, AResumedHandshakeIsCounted) {
    const ScriptedHttpServer::Step answer = ScriptedHttpServer::reply(200, "a");
    const auto server = serve({answer, answer, answer}, true);
    std::unique_ptr<SSL_SESSION, decltype(&SSL_SESSION_free)> session(nullptr, &SSL_SESSION_free);
    {
        PeerClient first(server->port(), tls_.get());
        ASSERT_TRUE(first.handshook());
        first.send(peerRequest("/", "a", "x"));
        // The reply comes after the session's tickets.
        EXPECT_EQ(answer.bytes, first.read(answer.bytes.size()));
        session.reset(SSL_get1_session(first.ssl()));
        first.closeWithAlert();
        ASSERT_EQ(1, SSL_SESSION_is_resumable(session.get()));
    }
    for (const bool resuming : {true, false}) {
        PeerClient again(server->port(), tls_.get(), "localhost",
                         resuming ? session.get() : nullptr);
        ASSERT_TRUE(again.handshook()) << resuming;
        EXPECT_EQ(resuming, again.resumed());
        again.send(peerRequest("/", "a", "x"));
        EXPECT_EQ(answer.bytes, again.read(answer.bytes.size())) << resuming;
    }
    EXPECT_EQ(3, server->connections());
    EXPECT_EQ(1, server->resumedConnections());
}

// With several connections open, each request takes the next step in the order requests
// arrive, whatever their connection, and past the script gets HTTP 500; each is read back with
// its connection (numbered in the order accepted), method, target, fields and body. A
// responder is given the same.
TEST_F(ScriptedHttpServerTest, RequestsTakeStepsInTheOrderTheyArrive) {
    using Step = ScriptedHttpServer::Step;
    const std::vector<Step> steps{ScriptedHttpServer::reply(200, "a"),
                                  ScriptedHttpServer::reply(200, "b"),
                                  ScriptedHttpServer::replyAndClose(200, "c")};
    const ScriptedHttpServer server(steps);
    PeerClient one(server.port());
    PeerClient two(server.port());
    const struct {
        PeerClient& client;
        int connection;
        const char* body;
        std::string reply;
    } exchanges[] = {
        {two, 2, "first", steps[0].bytes},
        {one, 1, "second", steps[1].bytes},
        {two, 2, "third", steps[2].bytes},
        {one, 1, "fourth", ScriptedHttpServer::reply(500, "{}").bytes},
    };
    for (const auto& e : exchanges) {
        e.client.send(peerRequest("/t/" + std::string(e.body), e.body, e.body));
        EXPECT_EQ(e.reply, e.client.read(e.reply.size())) << e.body;
    }
    std::string rest;
    EXPECT_EQ(SeenEnd::FIN, two.end(rest)) << "the third step's close";
    const std::vector<ScriptedHttpServer::Request> requests = server.requests();
    ASSERT_EQ(4u, requests.size());
    for (size_t i = 0; i < requests.size(); ++i) {
        const ScriptedHttpServer::Request& r = requests[i];
        EXPECT_EQ(exchanges[i].connection, r.connection) << i;
        EXPECT_EQ("POST", r.method) << i;
        EXPECT_EQ("/t/" + std::string(exchanges[i].body), r.target) << i;
        EXPECT_EQ(exchanges[i].body, r.field("x-name")) << i;
        EXPECT_EQ("localhost", r.field("Host")) << i;
        EXPECT_EQ("", r.field("X-Missing")) << i;
        EXPECT_EQ(exchanges[i].body, r.body) << i;
    }
    EXPECT_EQ((std::vector<std::string>{"first", "second", "third", "fourth"}), server.bodies());
    EXPECT_EQ(2, server.connections());

    const ScriptedHttpServer responding([](const ScriptedHttpServer::Request& r) {
        return r.body == "bye" ? ScriptedHttpServer::close()
                               : ScriptedHttpServer::reply(
                                     200, std::to_string(r.connection) + " " + r.method + " " +
                                              r.target + " " + r.field("X-NAME") + " " + r.body);
    });
    PeerClient asking(responding.port());
    const std::string answer = ScriptedHttpServer::reply(200, "1 POST /q n body").bytes;
    asking.send(peerRequest("/q", "n", "body"));
    EXPECT_EQ(answer, asking.read(answer.size()));
    asking.send(peerRequest("/q", "n", "bye"));
    EXPECT_EQ(SeenEnd::FIN, asking.end(rest));
    EXPECT_EQ(2u, responding.requests().size());
}

// A certificate may name another host alone: a client that asks for localhost refuses the
// handshake, which takes no step; one that asks for that host reads the first step.
TEST_F(ScriptedHttpServerTest, AHandshakeTheClientRefusesTakesNoStep) {
    const QmsyTest::TestCertificates other =
        QmsyTest::makeTestCertificates(dir_.file("other"), "other.test");
    const PeerClientContext trusting = peerClientContext(other.caFile);
    const ScriptedHttpServer::Step answer = ScriptedHttpServer::reply(200, "a");
    const ScriptedHttpServer server(std::vector<ScriptedHttpServer::Step>{answer},
                                    other.certificateFile, other.keyFile);
    {
        PeerClient refusing(server.port(), trusting.get(), "localhost");
        EXPECT_FALSE(refusing.handshook());
    }
    EXPECT_TRUE(server.waitForClosedConnections(1)) << "the refused connection";
    PeerClient named(server.port(), trusting.get(), "other.test");
    ASSERT_TRUE(named.handshook());
    named.send(peerRequest("/", "a", "x"));
    EXPECT_EQ(answer.bytes, named.read(answer.bytes.size()));
    EXPECT_EQ(2, server.connections());
    EXPECT_EQ(1u, server.requests().size());
}

// Waits end: an action with no connection waiting does nothing, and a wait for connections
// that are not closed reports a failure after its bound.
TEST_F(ScriptedHttpServerTest, WaitsAreBounded) {
    ScriptedHttpServer server({ScriptedHttpServer::reply(200, "a")});
    EXPECT_FALSE(server.actOnIdle(ScriptedHttpServer::rawAndClose("x")));
    PeerClient client(server.port());
    EXPECT_NONFATAL_FAILURE(server.waitForClosedConnections(1, std::chrono::milliseconds(200)),
                            "closed 0 connections, not 1");
}

}  // namespace
