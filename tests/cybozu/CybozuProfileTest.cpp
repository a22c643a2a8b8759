#include <gtest/gtest.h>

#include <Poco/DOM/NodeList.h>

#include <boost/lexical_cast.hpp>

#include "client/cybozu/api/CybozuAPIBaseRequest.h"
#include "client/cybozu/api/CybozuAPIBaseResponse.h"
#include "client/cybozu/entity/CybozuPersonalProfile.h"
#include "client/cybozu/entity/CybozuSystemProfile.h"
#include "runtime/Ms932.h"
#include "tests/cybozu/CybozuFixture.h"

namespace {

using Qmsy::Entity::CybozuPersonalProfile;
using Qmsy::Entity::CybozuSystemProfile;

// The attribute text is put into the tag as it is, so it must already be valid XML (quoted values,
// escaped characters such as &#xA;).
std::shared_ptr<CybozuPersonalProfile> readPersonal(const std::string& attributes) {
    auto document = QmsyTest::parseXml("<personal_profile " + attributes + "/>");
    return CybozuPersonalProfile::parse(document->documentElement());
}

std::shared_ptr<CybozuSystemProfile> readSystem(const std::string& attributes) {
    auto document = QmsyTest::parseXml("<system_profile " + attributes + "/>");
    return CybozuSystemProfile::parse(document->documentElement());
}

TEST(CybozuProfileTest, ElementWithoutAttributesGivesZerosFalsesAndEmptyTexts) {
    const auto profile = readPersonal("");
    EXPECT_EQ(0u, profile->getStartTimeInDayview());
    EXPECT_EQ(0u, profile->getEndTimeInDayview());
    EXPECT_FALSE(profile->isShowSunday());
    EXPECT_FALSE(profile->isShowEndTime());
    EXPECT_EQ("", profile->getPlanMenu());
    EXPECT_FALSE(profile->isNotifyMail());
    EXPECT_FALSE(profile->isUserAddressMail());
    EXPECT_EQ("", profile->getNotifyMailAddress());
}

// The whole text is compared with "1": "true", " 1" and "01" are all false, for both profile
// classes.
TEST(CybozuProfileTest, FlagsAreTrueOnlyForOne) {
    const struct {
        const char* text;
        bool flag;
    } cases[] = {{"1", true}, {"0", false},  {"true", false},
                 {"", false}, {" 1", false}, {"01", false}};
    for (const auto& c : cases) {
        const std::string value = std::string("\"") + c.text + "\"";
        EXPECT_EQ(c.flag, readPersonal("show_sunday=" + value)->isShowSunday()) << c.text;
        EXPECT_EQ(c.flag, readSystem("show_holiday=" + value)->isShowHoliday()) << c.text;
    }
}

// Leading "+" and leading zeros are accepted. "-1" wraps to 4294967295, as lexical_cast does for
// unsigned targets. An empty text reads as 0, while a lone "-" throws.
TEST(CybozuProfileTest, NumbersConvertWholeToUnsigned32Bits) {
    const struct {
        const char* text;
        uint32_t number;
    } cases[] = {{"", 0u},   {"7", 7u},           {"+7", 7u},
                 {"08", 8u}, {"-1", 4294967295u}, {"4294967295", 4294967295u}};
    for (const auto& c : cases) {
        const std::string attribute = std::string("start_time_in_dayview=\"") + c.text + "\"";
        EXPECT_EQ(c.number, readPersonal(attribute)->getStartTimeInDayview()) << c.text;
    }
    // Out of range, trailing letters, surrounding spaces or a fraction make the system profile's
    // parse throw rather than read a partial number.
    for (const char* text : {"4294967296", "12a", " 7", "7 ", "1.5", "-"}) {
        EXPECT_THROW(readSystem(std::string("event_repeat_max_time=\"") + text + "\""),
                     boost::bad_lexical_cast)
            << text;
    }
}

TEST(CybozuProfileTest, EveryFieldIsReadFromItsAttribute) {
    // The &#xA; character reference reaches the plan menu as a real newline, since the parser
    // expands references instead of normalising them.
    const auto mine = readPersonal(
        "start_time_in_dayview=\"8\" end_time_in_dayview=\"19\" show_sunday=\"1\" "
        "show_end_time=\"1\" plan_menu=\"会議&#xA;外出\" notify_mail=\"1\" "
        "is_user_address_mail=\"1\" notify_mail_address=\"a@example.com\"");
    EXPECT_EQ(19u, mine->getEndTimeInDayview());
    EXPECT_TRUE(mine->isShowEndTime());
    EXPECT_EQ("会議\n外出", mine->getPlanMenu());
    EXPECT_TRUE(mine->isNotifyMail());
    EXPECT_TRUE(mine->isUserAddressMail());
    EXPECT_EQ("a@example.com", mine->getNotifyMailAddress());

    const auto site = readSystem(
        "plan_menu=\"来客\" event_reserve_unit=\"30\" event_repeat_max_time=\"2\" "
        "register_private_event=\"1\" show_memo=\"1\" show_private_event=\"1\" "
        "show_group_event=\"1\" show_holiday=\"0\"");
    EXPECT_EQ("来客", site->getPlanMenu());
    EXPECT_EQ(30u, site->getEventReserveUnit());
    EXPECT_EQ(2u, site->getEventRepeatMaxTime());
    EXPECT_TRUE(site->isRegisterPrivateEvent());
    EXPECT_TRUE(site->isShowMemo());
    EXPECT_TRUE(site->isShowPrivateEvent());
    EXPECT_TRUE(site->isShowGroupEvent());
    EXPECT_FALSE(site->isShowHoliday());
}

// A profile read as the client reads it: the schedule service's reply, both profiles asked for.
class ProfilesRequest : public Qmsy::API::CybozuAPIBaseRequest {
  public:
    using CybozuAPIBaseRequest::CybozuAPIBaseRequest;
    int apiType() const override { return 1; }
    std::string actionName() const override { return "ScheduleGetProfiles"; }
    bool entersNew() const override { return false; }

  protected:
    // Asks for the system profile along with the personal one, so parse can read both children of
    // returns.
    void writeParameters(Poco::AutoPtr<Poco::XML::Document>&,
                         Poco::AutoPtr<Poco::XML::Element>& parameters) override {
        parameters->setAttribute("include_system_profile", "true");
    }
};

class ProfilesResponse : public Qmsy::API::CybozuAPIBaseResponse {
  public:
    std::shared_ptr<CybozuPersonalProfile> personal;
    std::shared_ptr<CybozuSystemProfile> system;

  protected:
    // Looks up the response element by its qualified name including the "schedule:" prefix, so a
    // reply using another prefix is not found. The last match wins. Returning false when there is
    // no returns child marks the reply as unreadable.
    bool parse(Poco::XML::Node* body) override {
        Poco::XML::Element* returns = nullptr;
        for (Poco::XML::Node* n = body->firstChild(); n != nullptr; n = n->nextSibling()) {
            if (n->nodeName() == "schedule:ScheduleGetProfilesResponse") {
                returns = static_cast<Poco::XML::Element*>(n)->getChildElement("returns");
            }
        }
        if (returns == nullptr) {
            return false;
        }
        personal = CybozuPersonalProfile::parse(returns->getChildElement("personal_profile"));
        system = CybozuSystemProfile::parse(returns->getChildElement("system_profile"));
        return true;
    }
};

class CybozuProfileStandinTest : public QmsyTest::CybozuTest {};

TEST_F(CybozuProfileStandinTest, ProfilesOfTheStandinAndABadNumberFailsTheReply) {
    // taro's "+9" must read as 9 and "0" as false. admin's "12a" makes the personal profile's
    // conversion throw.
    standin().tool({"load", dir_.write("profiles.json", R"({"profiles": {
        "system": {"plan_menu": "会議", "event_reserve_unit": "15"},
        "personal": {"taro": {"show_sunday": "0", "start_time_in_dayview": "+9"},
                     "admin": {"end_time_in_dayview": "12a"}}}})")});
    // taro's password holds "&" and "<", so the credentials must be escaped on the way out.
    ProfilesRequest request(QmsyTest::cybozuUser("taro", "taro &<pass>"));
    ProfilesResponse response;
    // The reply is parsed inside exchange, so the profile fields are filled once it returns.
    standin().exchange(request, response);
    ASSERT_EQ("ok", response.getStatus()) << response.getMessage();
    EXPECT_EQ(9u, response.personal->getStartTimeInDayview());
    EXPECT_FALSE(response.personal->isShowSunday());
    EXPECT_EQ("会議", response.system->getPlanMenu());
    EXPECT_EQ(15u, response.system->getEventReserveUnit());

    ProfilesRequest adminRequest(QmsyTest::cybozuUser("admin", "admin-pass"));
    ProfilesResponse refused;
    // The conversion error inside parse does not leave exchange here. It ends as status "ng" with
    // the parse-failure message.
    standin().exchange(adminRequest, refused);
    EXPECT_EQ("ng", refused.getStatus());
    // The message is compared in MS932, the encoding in which the client holds it.
    EXPECT_EQ(Qmsy::toMs932("レスポンスXMLの解析に失敗しました"), refused.getMessage());
}

}  // namespace
