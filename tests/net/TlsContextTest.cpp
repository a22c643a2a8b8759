#include "net/TlsContext.h"

#include <gtest/gtest.h>

#include <Poco/Net/SSLManager.h>

#include "tests/support/TrustedAuthority.h"

namespace {

using Qmsy::Outbound::clientTlsContext;

// Every client of the process shares one context, which is also the SSL manager's, so that
// no client's set-up replaces another's.
TEST(TlsContextTest, OneContextServesTheWholeProcess) {
    const Poco::Net::Context::Ptr first = clientTlsContext();
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.get(), clientTlsContext().get());
    EXPECT_EQ(first.get(), Poco::Net::SSLManager::instance().defaultClientContext().get());
    EXPECT_FALSE(first->isForServerUse());
    EXPECT_EQ(Poco::Net::Context::TLS_CLIENT_USE, first->usage());
}

// A change of the trusted authorities builds the context again, once.
TEST(TlsContextTest, ResetBuildsTheContextAgainFromTheEnvironment) {
    const Poco::Net::Context::Ptr before = clientTlsContext();
    Poco::Net::Context::Ptr during;
    {
        const QmsyTest::TrustedAuthority trust("", "");
        during = clientTlsContext();
        EXPECT_NE(before.get(), during.get());
        EXPECT_EQ(during.get(), clientTlsContext().get());
        EXPECT_EQ(during.get(), Poco::Net::SSLManager::instance().defaultClientContext().get());
    }
    EXPECT_NE(during.get(), clientTlsContext().get());
}

}  // namespace
