// The profile reads: one request for both profiles, the cache, and what a reply lacks.
#include <gtest/gtest.h>

#include <string>

#include "client/cybozu/CybozuAPIClient.h"
#include "runtime/Exception.h"
#include "runtime/Ms932.h"
#include "tests/cybozu/CybozuFixture.h"

using Qmsy::toMs932;

namespace {

using QmsyTest::cybozuUser;
using QmsyTest::InspectedCybozuClient;

const std::string CACHED = toMs932("システム設定取得が成功(キャッシュ)");
const std::string SUCCEEDED = toMs932("システム設定取得が成功");

// A reply to ScheduleGetProfiles holding `returns`.
std::string profilesReply(const std::string& returns) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap:Envelope "
           "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
           "<schedule:ScheduleGetProfilesResponse xmlns:schedule=\"urn:s\">" +
           returns + "</schedule:ScheduleGetProfilesResponse></soap:Body></soap:Envelope>";
}

class CybozuAPIClientProfileTest : public QmsyTest::CybozuClientTest {
  protected:
    void SetUp() override {
        CybozuClientTest::SetUp();
        useStandin(QmsyTest::Transport::HTTP, "API_WAIT=20");
    }
    size_t count(const std::string& part) const {
        size_t n = 0;
        const std::string log = logText();
        for (auto at = log.find(part); at != std::string::npos; at = log.find(part, at + 1)) {
            ++n;
        }
        return n;
    }
};

TEST_F(CybozuAPIClientProfileTest, OneRequestServesBothProfiles) {
    InspectedCybozuClient client;
    const auto taro = cybozuUser("taro", "taro &<pass>");
    const auto system = client.getSystemProfile(taro);
    ASSERT_NE(nullptr, system);
    EXPECT_EQ(30u, system->getEventReserveUnit());
    EXPECT_EQ(system, client.getSystemProfile(taro));
    const auto personal = client.getPersonalProfile(taro);
    ASSERT_NE(nullptr, personal);
    EXPECT_EQ(8u, personal->getStartTimeInDayview());

    const auto requests = standin().requestLog();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("ScheduleGetProfiles", QmsyTest::textOf(requests[0], "action"));
    EXPECT_EQ("<parameters include_system_profile=\"true\" />",
              QmsyTest::textOf(requests[0], "parameters"));
    EXPECT_EQ(std::vector<int32_t>{20}, takePauses());
    EXPECT_EQ(2u, count(CACHED));
    EXPECT_EQ(3u, count(toMs932("USERSID[-1] ▼システム設定取得開始")));
}

TEST_F(CybozuAPIClientProfileTest, WhatTheReplyLacksStaysEmptyAndIsAskedAgain) {
    InspectedCybozuClient client;
    const auto taro = cybozuUser("taro", "taro &<pass>");
    addFault({"raw", "--count", "1", "--body",
              profilesReply("<returns><personal_profile start_time_in_dayview=\"6\"/></returns>")});
    EXPECT_EQ(nullptr, client.getSystemProfile(taro));
    EXPECT_EQ(1u, count(SUCCEEDED + "\n"));
    EXPECT_EQ(6u, client.getPersonalProfile(taro)->getStartTimeInDayview()) << "from the cache";

    // The next system read asks again and replaces the personal profile too.
    EXPECT_EQ(30u, client.getSystemProfile(taro)->getEventReserveUnit());
    EXPECT_EQ(8u, client.getPersonalProfile(taro)->getStartTimeInDayview());
    EXPECT_EQ(2u, standin().requestLog().size());

    InspectedCybozuClient bare;
    addFault({"raw", "--count", "1", "--body", profilesReply("")});
    EXPECT_EQ(nullptr, bare.getPersonalProfile(taro));
    EXPECT_EQ(3u, count(SUCCEEDED + "\n"));
}

TEST_F(CybozuAPIClientProfileTest, FailuresAreOnlyLogged) {
    InspectedCybozuClient client;
    const auto taro = cybozuUser("taro", "taro &<pass>");
    addFault({"fault", "--count", "1", "--code", "30002", "--diagnosis", "使えません"});
    EXPECT_EQ(nullptr, client.getSystemProfile(taro));
    EXPECT_NE(std::string::npos,
              logText().find(toMs932("USERSID[-1] システム設定取得が失敗\\n30002: 使えません")));
    addFault({"malformed", "--count", "1"});
    EXPECT_EQ(nullptr, client.getPersonalProfile(taro));
    EXPECT_EQ(2u, count(toMs932("USERSID[-1] システム設定取得が失敗\\n")));

    addFault({"status", "--status", "500", "--count", "1"});
    EXPECT_THROW(client.getSystemProfile(taro), Qmsy::Exception);
    EXPECT_EQ(3u, count(toMs932("▲システム設定取得終了 (")));
    EXPECT_NE(nullptr, client.getSystemProfile(taro));
}

}  // namespace
