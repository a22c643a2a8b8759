// The schedule_event XML form: reading, writing and round trips through the stand-in.
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "client/cybozu/api/CybozuAPIBaseRequest.h"
#include "client/cybozu/api/CybozuAPIBaseResponse.h"
#include "client/cybozu/entity/CybozuSchedule.h"
#include "client/cybozu/entity/CybozuSchedules.h"
#include "runtime/Ms932.h"
#include "tests/cybozu/CybozuFixture.h"

namespace {

using Qmsy::Entity::CybozuSchedule;
using Qmsy::Entity::CybozuSchedules;

// Parses the text with the fixture's parseXml and reads the schedule from the root element.
std::shared_ptr<CybozuSchedule> read(const std::string& xml) {
    const auto document = QmsyTest::parseXml(xml);
    return CybozuSchedule::parse(document->documentElement());
}

// The schedule written alone into a document of its own.
Poco::AutoPtr<Poco::XML::Document> written(const CybozuSchedule& schedule, bool withFollows) {
    Poco::AutoPtr<Poco::XML::Document> document = new Poco::XML::Document;
    // toElement builds its nodes in the document it is given; appending the result as the only
    // child makes it the documentElement that the tests read back.
    document->appendChild(schedule.toElement(*document, withFollows));
    return document;
}

// Every field of a schedule, its parts included, as one text.
std::string dump(const CybozuSchedule& s) {
    std::ostringstream out;
    // The two flags print as 0 or 1 with no separator. So "00" ends an event with neither flag,
    // "10" an all-day one and "01" a start-only one. Eight empty fields before them give
    // "||||||||00".
    out << s.getId() << '|' << s.getEventType() << '|' << s.getVersion() << '|' << s.getPublicType()
        << '|' << s.getPlan() << '|' << s.getDetail() << '|' << s.getDescription() << '|'
        << s.getTimezone() << '|' << s.isAllday() << s.isStartOnly();
    // Members print as type:id:order; in the expectations a user is type 1, an organization 2 and
    // a facility 3.
    for (const auto& m : s.getMembers()) {
        out << " M" << m->getType() << ':' << m->getId() << ':' << m->getOrder();
    }
    if (const auto& c = s.getCustomer()) {
        out << " C" << c->getName() << ':' << c->getZipcode() << ':' << c->getAddress() << ':'
            << c->getMap() << ':' << c->getRoute() << ':' << c->getRouteTime() << ':'
            << c->getRouteFare() << ':' << c->getPhone();
    }
    if (const auto& r = s.getRepeatInfo()) {
        out << " R";
        if (const auto& c = r->getCondition()) {
            out << c->getType() << ':' << c->getStartDate() << ':' << c->getEndDate() << ':'
                << c->getStartTime() << ':' << c->getEndTime() << ':' << c->getDay() << ':'
                << c->getWeek();
        }
        for (const auto& x : r->getExclusiveDatetimes()) {
            out << " X" << x->getStart() << ':' << x->getEnd();
        }
    }
    for (const auto& d : s.getDatetimes()) {
        out << " T" << d->getStart() << ':' << d->getEnd() << ':' << d->getFacilityId();
    }
    for (const auto& d : s.getDates()) {
        out << " D" << d->getStart() << ':' << d->getEnd();
    }
    // Follows print last, so cutting the text at the first " F" gives the dump of the same event
    // without follows, which the round-trip test relies on.
    for (const auto& f : s.getFollows()) {
        out << " F" << f->getId() << ':' << f->getVersion() << ':' << f->getText() << ':'
            << f->getUserId() << ':' << f->getName() << ':' << f->getDate();
    }
    return out.str();
}

TEST(CybozuScheduleXmlTest, ReadingTakesWhatIsThereAndSkipsTheRest) {
    const auto empty = read("<schedule_event/>");
    EXPECT_EQ("||||||||00", dump(*empty));

    // Only the text "true" sets a flag: "TRUE" and "1" read as false.
    EXPECT_FALSE(read("<schedule_event allday=\"TRUE\" start_only=\"1\"/>")->isAllday());
    EXPECT_FALSE(read("<schedule_event allday=\"1\"/>")->isAllday());
    EXPECT_TRUE(read("<schedule_event allday=\"true\" start_only=\"true\"/>")->isStartOnly());

    // Inside members, every child element, <foo> too, is read as a member and text between them is
    // skipped. The member holding a user and then a facility reads as user 7 alone. Unknown
    // elements inside when and follows are skipped.
    const auto parts = read(
        "<schedule_event><members><member><user id=\"1\" order=\"2\"/></member>text"
        "<foo><organization id=\"5\"/></foo><member><user id=\"7\"/><facility id=\"8\"/>"
        "</member><member><facility id=\"9\"/></member></members>"
        "<when><datetime start=\"a\" end=\"b\"/><note/><date start=\"c\"/></when>"
        "<follows><follow id=\"f\" text=\"t\"/><other/></follows></schedule_event>");
    // The datetime whose texts are no times and the date with only a start read back as empty
    // fields, and a follow without creator leaves user, name and date empty.
    EXPECT_EQ("||||||||00 M1:1:2 M2:5: M1:7: M3:9: T:: D: Ff::t:::", dump(*parts))
        << "dates that are no dates read back as empty compact texts";
    EXPECT_EQ(1u, parts->getDatetimes().size());
    EXPECT_EQ(1u, parts->getFollows().size());

    // A member element with no child element is refused with a logic_error; its message is
    // Ms932-encoded, so the expectation is converted the same way.
    try {
        read(
            "<schedule_event><members><member><user id=\"1\"/></member><foo/></members>"
            "</schedule_event>");
        ADD_FAILURE() << "a member without kind was read";
    } catch (const std::logic_error& e) {
        EXPECT_EQ(Qmsy::toMs932("不正なノードが渡されました"), e.what());
    }
}

// A default schedule writes id and version as "-1" and both flags as "false", while plan, detail
// and the other empty texts are left out.
TEST(CybozuScheduleXmlTest, WritingSetsOnlyNonEmptyTextsAndBothFlags) {
    CybozuSchedule schedule;
    schedule.setEventType("normal");
    const auto document = written(schedule, true);
    EXPECT_EQ(
        "<schedule_event allday=\"false\" event_type=\"normal\" id=\"-1\" start_only=\"false\" "
        "version=\"-1\"/>",
        [&] {
            // Attributes in name order, so the text does not hang on the writer's order.
            const Poco::XML::Element* event = document->documentElement();
            std::string text = "<" + event->nodeName();
            for (const char* name : {"allday", "description", "detail", "event_type", "id", "plan",
                                     "public_type", "start_only", "timezone", "version"}) {
                if (event->hasAttribute(name)) {
                    text += std::string(" ") + name + "=\"" + event->getAttribute(name) + "\"";
                }
            }
            // "/>" stands for an element with no child nodes, so the expectation also checks that
            // no members, when or follows element was written.
            return text + (event->hasChildNodes() ? ">" : "/>");
        }());

    auto follow = std::make_shared<CybozuSchedule::Follow>();
    follow->setText("t");
    schedule.addFollow(follow);
    EXPECT_EQ(nullptr, written(schedule, false)->documentElement()->getChildElement("follows"));
    const auto withFollows = written(schedule, true);
    // With follows written, a follow that has no creator data still carries an empty creator
    // element.
    const Poco::XML::Element* creator = withFollows->documentElement()
                                            ->getChildElement("follows")
                                            ->getChildElement("follow")
                                            ->getChildElement("creator");
    ASSERT_NE(nullptr, creator);
    EXPECT_FALSE(creator->hasAttributes());

    // Member types outside the three kinds read above (1 to 3) are refused on writing, zero and
    // negative ones included.
    for (const int type : {0, 4, -1}) {
        CybozuSchedule invalid;
        auto member = std::make_shared<CybozuSchedule::Member>();
        member->setType(type);
        invalid.addMember(member);
        try {
            written(invalid, false);
            ADD_FAILURE() << type;
        } catch (const std::logic_error& e) {
            EXPECT_EQ(Qmsy::toMs932("'Member::type'に不正な値が設定されています"), e.what());
        }
    }
}

// The schedule service's period read, as the client sends it.
class EventsRequest : public Qmsy::API::CybozuAPIBaseRequest {
  public:
    using CybozuAPIBaseRequest::CybozuAPIBaseRequest;
    int apiType() const override { return 1; }
    std::string actionName() const override { return "ScheduleGetEvents"; }
    bool entersNew() const override { return false; }

  protected:
    // Asks for a fixed period given in UTC; the attributes go straight onto the parameters
    // element, so the document is not needed.
    void writeParameters(Poco::AutoPtr<Poco::XML::Document>&,
                         Poco::AutoPtr<Poco::XML::Element>& parameters) override {
        parameters->setAttribute("start", "2013-04-01T00:00:00Z");
        parameters->setAttribute("end", "2013-06-30T00:00:00Z");
    }
};

class EventsResponse : public Qmsy::API::CybozuAPIBaseResponse {
  public:
    // Keeps a reference to the caller's list, which must outlive the response.
    explicit EventsResponse(CybozuSchedules& list) : list_(list) {}

  protected:
    // Takes body as an element, finds the response and its returns child, and reports false when
    // either is missing. Otherwise each schedule_event child of returns is parsed into the list,
    // and anything else between them is skipped.
    bool parse(Poco::XML::Node* body) override {
        const auto* response = static_cast<Poco::XML::Element*>(body)->getChildElement(
            "schedule:ScheduleGetEventsResponse");
        const Poco::XML::Element* returns =
            response != nullptr ? response->getChildElement("returns") : nullptr;
        if (returns == nullptr) {
            return false;
        }
        for (Poco::XML::Node* n = returns->firstChild(); n != nullptr; n = n->nextSibling()) {
            if (n->nodeName() == "schedule_event") {
                list_.add(CybozuSchedule::parse(n));
            }
        }
        return true;
    }

  private:
    CybozuSchedules& list_;
};

// Four events, one per event type here: a normal one with every text, three member kinds, a
// customer and a facility time; a weekly repeat with two excluded periods; an all-day banner with
// a date; a temporary one with two times and two follows, the second without creator.
const char* const EVENTS_SEED = R"({"events": [
  "<schedule_event id=\"10\" event_type=\"normal\" version=\"3\" public_type=\"public\" plan=\"会議\" detail=\"定例 &amp; 報告\" description=\"一行目&#10;二行目\" timezone=\"Asia/Tokyo\" allday=\"false\" start_only=\"false\"><members><member><user id=\"2\" order=\"1\"/></member><member><organization id=\"10\"/></member><member><facility id=\"f1\" order=\"2\"/></member></members><customer name=\"客先\" zipcode=\"100-0001\" address=\"東京\" map=\"m\" route=\"r\" route_time=\"30\" route_fare=\"200\" phone=\"03\"/><when><datetime start=\"2013-05-01T00:30:00Z\" end=\"2013-05-01T01:30:00Z\" facility_id=\"f1\"/></when></schedule_event>",
  "<schedule_event id=\"9\" event_type=\"repeat\" version=\"1\" public_type=\"private\" plan=\"週次\" allday=\"false\" start_only=\"true\"><members><member><user id=\"2\"/></member></members><repeat_info><condition type=\"week\" start_date=\"2013-04-01\" end_date=\"2013-06-30\" start_time=\"09:00:00\" end_time=\"10:00:00\" day=\"\" week=\"1\"/><exclusive_datetimes><exclusive_datetime start=\"2013-04-08T00:00:00\" end=\"2013-04-09T00:00:00\"/><exclusive_datetime start=\"2013-04-15T00:00:00+09:00\" end=\"2013-04-16T00:00:00+09:00\"/></exclusive_datetimes></repeat_info></schedule_event>",
  "<schedule_event id=\"11\" event_type=\"banner\" version=\"2\" plan=\"出張\" allday=\"true\" start_only=\"false\"><members><member><user id=\"2\"/></member></members><when><date start=\"2013-05-02\" end=\"2013-05-03\"/></when></schedule_event>",
  "<schedule_event id=\"12\" event_type=\"temporary\" version=\"5\" plan=\"候補\" allday=\"false\" start_only=\"false\"><members><member><user id=\"2\"/></member></members><when><datetime start=\"2013-05-07T01:00:00Z\" end=\"2013-05-07T02:00:00Z\"/><datetime start=\"2013-05-08T01:00:00Z\" end=\"2013-05-08T02:00:00Z\"/></when><follows><follow id=\"100\" version=\"1\" text=\"了解です\"><creator user_id=\"1\" name=\"管理 花子\" date=\"2013-04-30T23:00:00Z\"/></follow><follow id=\"101\" version=\"1\" text=\"承知\"/></follows></schedule_event>"
]})";

class CybozuScheduleStandinTest : public QmsyTest::CybozuTest {};

TEST_F(CybozuScheduleStandinTest, PeriodReplyFillsTheListAndEveryEventRoundTrips) {
    // An empty settings file, then the seed loaded into the fixture's peer before any request goes
    // out; the password holds XML's markup characters.
    writeIni("");
    standin().tool({"load", dir_.write("events.json", EVENTS_SEED)});
    CybozuSchedules list;
    EventsRequest request(QmsyTest::cybozuUser("taro", "taro &<pass>"));
    EventsResponse response(list);
    standin().exchange(request, response);
    ASSERT_EQ("ok", response.getStatus()) << response.getMessage();

    std::vector<std::string> ids;
    for (const auto& [id, schedule] : list.getSchedules()) {
        ids.push_back(id);
    }
    // Keys compare as byte strings, so "9" sorts after "12" because '9' is above '1'.
    EXPECT_EQ((std::vector<std::string>{"10", "11", "12", "9"}), ids);
    const auto& schedules = list.getSchedules();
    // Entity references come back decoded (&amp; as &, &#10; as a line feed), and a UTC time reads
    // back nine hours later in compact form, 00:30Z as 093000.
    EXPECT_EQ(
        "10|normal|3|public|会議|定例 & 報告|一行目\n二行目|Asia/Tokyo|00 M1:2:1 M2:10: M3:f1:2 "
        "C客先:100-0001:東京:m:r:30:200:03 T20130501T093000:20130501T103000:f1",
        dump(*schedules.at("10")));
    // Condition dates and times lose their dashes and colons, the empty day stays empty, and an
    // excluded period with no offset reads the same as one at +09:00.
    EXPECT_EQ(
        "9|repeat|1|private|週次||||01 M1:2: Rweek:20130401:20130630:090000:100000::1 "
        "X20130408T000000:20130409T000000 X20130415T000000:20130416T000000",
        dump(*schedules.at("9")));
    EXPECT_EQ("11|banner|2||出張||||10 M1:2: D20130502:20130503", dump(*schedules.at("11")));
    // The creator's UTC date shifts by nine hours like the event times, and the follow without
    // creator ends in three empty fields.
    EXPECT_EQ(
        "12|temporary|5||候補||||00 M1:2: T20130507T100000:20130507T110000: "
        "T20130508T100000:20130508T110000: F100:1:了解です:1:管理 花子:20130501T080000 "
        "F101:1:承知:::",
        dump(*schedules.at("12")));

    // Writing with follows and reading back must give the same dump. Writing without follows must
    // drop them and keep the rest, the dump cut before the first " F", or the whole dump when find
    // gives npos.
    for (const auto& [id, schedule] : schedules) {
        EXPECT_EQ(dump(*schedule),
                  dump(*CybozuSchedule::parse(written(*schedule, true)->documentElement())))
            << id;
        const auto withoutFollows =
            CybozuSchedule::parse(written(*schedule, false)->documentElement());
        EXPECT_TRUE(withoutFollows->getFollows().empty()) << id;
        EXPECT_EQ(dump(*schedule).substr(0, dump(*schedule).find(" F")), dump(*withoutFollows))
            << id;
    }
    // dump shows the converted compact time, but the attribute written back is the original text
    // with its Z.
    EXPECT_EQ("2013-05-01T00:30:00Z", written(*schedules.at("10"), false)
                                          ->documentElement()
                                          ->getChildElement("when")
                                          ->getChildElement("datetime")
                                          ->getAttribute("start"))
        << "texts move as stored";
    // Parsing logs each condition and member it reads; the log is Ms932, so the expectation with
    // its arrows is converted before the search.
    EXPECT_NE(std::string::npos, logText().find(Qmsy::toMs932(
                                     "parse schedule_event > repeat_info > condition(type:week, "
                                     "day:, week:1, 2013-04-01 → 2013-06-30[09:00:00 → "
                                     "10:00:00])")));
    EXPECT_NE(std::string::npos,
              logText().find("parse schedule_event > members > member(facility:f1)"));
}

}  // namespace
