// How an exchange ended and whether its request goes out once more, for each way an exchange can
// fail, through Outbound::exchange over a transport that plays that way.
#include "net/Resend.h"

#include <gtest/gtest.h>

#include <Poco/Exception.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/SSLException.h>

#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "net/CutReplyException.h"
#include "net/Exchange.h"
#include "tests/support/ExchangePrinting.h"

namespace {

using Qmsy::Outbound::Ending;
using Qmsy::Outbound::Resend;

// How the request went out.
enum class Sending {
    // The way could not be made: send throws, nothing sent (always on a new connection).
    REFUSED,
    // The way failed while the request was written; receiveHead throws that failure.
    IN_PART,
    WHOLE,
};

// Where the exchange fails: not at all, while its head is read, or while its body is.
enum class At { NOWHERE, HEAD, BODY };

// One way an exchange goes.
struct Way {
    const char* label;
    bool reused;
    Sending sending;
    At at;
    // What fails the exchange, where it fails.
    std::function<void()> failure;
    // Whether any byte of the reply had come when it failed.
    bool begun;
};

// A transport whose one exchange goes `way`.
class PlayedTransport : public Qmsy::Outbound::Transport {
  public:
    explicit PlayedTransport(const Way& way) : way_(way) {}

    std::unique_ptr<Exchange> start(Poco::Net::HTTPRequest&, std::size_t, bool) override {
        return std::make_unique<Played>(way_);
    }

  private:
    class Played : public Exchange {
      public:
        explicit Played(const Way& way) : way_(way) {}
        bool send(const std::string&) override {
            if (way_.sending == Sending::REFUSED) {
                way_.failure();
            }
            return way_.sending == Sending::WHOLE;
        }
        void pause(int32_t) override {}
        int receiveHead(Poco::Net::HTTPResponse& response) override {
            if (way_.sending == Sending::IN_PART || way_.at == At::HEAD) {
                way_.failure();
            }
            response.setStatus(Poco::Net::HTTPResponse::HTTP_OK);
            return 200;
        }
        std::string receiveBody() override {
            if (way_.at == At::BODY) {
                way_.failure();
            }
            return "body";
        }
        bool reused() const override { return way_.reused; }
        bool replyBegun() const override { return way_.begun; }

      private:
        const Way& way_;
    };

    const Way& way_;
};

template <class E>
std::function<void()> throws(const char* message = "played") {
    return [message] { throw E(message); };
}

// Each way an exchange can end, on a new connection or on one kept alive from an earlier
// request, before, while and after its request went out, its reply begun or not: how the
// exchange ended, whether the request went out whole, and whether the rule sends it once more
// when it is an entry and when it is not.
TEST(ResendTest, EachWayAnExchangeEndsAndWhetherItsRequestGoesOnceMore) {
    using Cut = Qmsy::Outbound::CutReplyException;
    using NoReply = Poco::Net::NoMessageException;
    const auto none = [] {};
    const struct {
        Way way;
        Ending ending;
        Resend entry;
        Resend other;
    } cases[] = {
        {{"answered", false, Sending::WHOLE, At::NOWHERE, none, true},
         Ending::ANSWERED,
         Resend::NO,
         Resend::NO},
        {{"answered on a kept connection", true, Sending::WHOLE, At::NOWHERE, none, true},
         Ending::ANSWERED,
         Resend::NO,
         Resend::NO},
        // Before the request went out whole.
        {{"refused", false, Sending::REFUSED, At::NOWHERE,
          throws<Poco::Net::ConnectionRefusedException>(), false},
         Ending::NOT_SENT,
         Resend::NO,
         Resend::NO},
        {{"a TLS handshake that failed", false, Sending::REFUSED, At::NOWHERE,
          throws<Poco::Net::SSLException>(), false},
         Ending::NOT_SENT,
         Resend::NO,
         Resend::NO},
        {{"the deadline while connecting", false, Sending::REFUSED, At::NOWHERE,
          throws<Poco::TimeoutException>(), false},
         Ending::FAILED,
         Resend::NO,
         Resend::NO},
        {{"reset while written on a new connection", false, Sending::IN_PART, At::NOWHERE,
          throws<Poco::Net::ConnectionResetException>(), false},
         Ending::NOT_SENT,
         Resend::NO,
         Resend::NO},
        {{"reset while written on a kept connection", true, Sending::IN_PART, At::NOWHERE,
          throws<Poco::Net::ConnectionResetException>(), false},
         Ending::CLOSED_BEFORE_REPLY,
         Resend::ONCE_MORE,
         Resend::ONCE_MORE},
        {{"the deadline while written on a kept connection", true, Sending::IN_PART, At::NOWHERE,
          throws<Poco::TimeoutException>(), false},
         Ending::FAILED,
         Resend::NO,
         Resend::NO},
        // After it went out whole, before any byte of the reply.
        {{"closed before any reply on a kept connection", true, Sending::WHOLE, At::HEAD,
          throws<NoReply>(), false},
         Ending::CLOSED_BEFORE_REPLY,
         Resend::NO,
         Resend::ONCE_MORE},
        {{"reset before any reply on a kept connection", true, Sending::WHOLE, At::HEAD,
          throws<Cut>(), false},
         Ending::CLOSED_BEFORE_REPLY,
         Resend::NO,
         Resend::ONCE_MORE},
        {{"closed before any reply on a new connection", false, Sending::WHOLE, At::HEAD,
          throws<NoReply>(), false},
         Ending::NOT_ANSWERED,
         Resend::NO,
         Resend::NO},
        {{"reset before any reply on a new connection", false, Sending::WHOLE, At::HEAD,
          throws<Cut>(), false},
         Ending::NOT_ANSWERED,
         Resend::NO,
         Resend::NO},
        {{"the deadline before any reply on a kept connection", true, Sending::WHOLE, At::HEAD,
          throws<Poco::TimeoutException>(), false},
         Ending::FAILED,
         Resend::NO,
         Resend::NO},
        {{"another failure before any reply on a kept connection", true, Sending::WHOLE, At::HEAD,
          throws<Poco::Net::NetException>(), false},
         Ending::FAILED,
         Resend::NO,
         Resend::NO},
        // After the reply began.
        {{"head cut on a kept connection", true, Sending::WHOLE, At::HEAD, throws<Cut>(), true},
         Ending::NOT_ANSWERED,
         Resend::NO,
         Resend::NO},
        {{"body cut on a kept connection", true, Sending::WHOLE, At::BODY, throws<Cut>(), true},
         Ending::NOT_ANSWERED,
         Resend::NO,
         Resend::NO},
        {{"body cut on a new connection", false, Sending::WHOLE, At::BODY, throws<Cut>(), true},
         Ending::NOT_ANSWERED,
         Resend::NO,
         Resend::NO},
        {{"a head that cannot be read", true, Sending::WHOLE, At::HEAD,
          throws<Poco::Net::MessageException>(), true},
         Ending::FAILED,
         Resend::NO,
         Resend::NO},
        {{"over the cap", true, Sending::WHOLE, At::BODY, throws<Poco::DataFormatException>(),
          true},
         Ending::FAILED,
         Resend::NO,
         Resend::NO},
        {{"the deadline inside the body", false, Sending::WHOLE, At::BODY,
          throws<Poco::TimeoutException>(), true},
         Ending::FAILED,
         Resend::NO,
         Resend::NO},
    };
    for (const auto& c : cases) {
        const std::string label = c.way.label;
        try {
            PlayedTransport transport(c.way);
            Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_POST, "/",
                                           Poco::Net::HTTPRequest::HTTP_1_1);
            request.setContentLength(1);
            Poco::Net::HTTPResponse response;
            const Qmsy::Outbound::Exchanged exchanged = Qmsy::Outbound::exchange(
                transport, request, "x", response, Qmsy::Outbound::ExchangeSteps{});
            EXPECT_EQ(c.ending, exchanged.ending) << label << ": " << exchanged.failureText();
            EXPECT_EQ(c.way.sending == Sending::WHOLE, exchanged.whole) << label;
            EXPECT_EQ(c.ending == Ending::ANSWERED ? "body" : "", exchanged.body) << label;
            EXPECT_EQ(c.ending != Ending::ANSWERED, exchanged.failure != nullptr) << label;
            EXPECT_EQ(c.entry, Qmsy::Outbound::resendAfter(exchanged, true)) << label << ", entry";
            EXPECT_EQ(c.other, Qmsy::Outbound::resendAfter(exchanged, false)) << label << ", other";
        } catch (const std::exception& e) {
            ADD_FAILURE() << label << ": " << e.what();
        }
    }
}

}  // namespace
