// The component base: UIDs, resource names, private properties, SEQUENCE and change notices,
// sub-components and copies.
#include "ical/CICalendarComponent.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "ical/CICalendar.h"
#include "ical/CICalendarDateTimeValue.h"
#include "tests/ical/ComponentTestSupport.h"

namespace {

using iCal::CICalendar;
using iCal::CICalendarComponent;
using iCal::CICalendarDateTime;
using QmsyTest::makeEvent;
using QmsyTest::makeJournal;
using QmsyTest::propertyText;
using QmsyTest::TestAlarm;
using QmsyTest::TestComponent;

// Matches a generated UID: lowercase hex in groups of 8, 4, 4, 4 and 12 digits, then "@" and the
// host, which is captured as group 1 so the tests can compare it.
const std::regex GENERATED_UID("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}@(.*)");

// A non-empty argument to initUID replaces every UID property already present, so the two earlier
// UID lines leave one "UID:abc" in the written text.
TEST(CICalendarComponentTest, InitUidSetsOrGeneratesTheUid) {
    auto event = makeEvent();
    event->addProperty(QmsyTest::property("UID:old"));
    event->addProperty(QmsyTest::property("UID:older"));
    event->initUID("abc");
    EXPECT_EQ("abc", event->getUID());
    EXPECT_EQ("UID:abc\r\n", propertyText(*event));

    // An empty argument makes initUID generate a UID instead of storing the empty string. The
    // result must match GENERATED_UID with the default host.
    event->initUID("");
    const std::string first = event->getUID();
    std::smatch match;
    ASSERT_TRUE(std::regex_match(first, match, GENERATED_UID)) << first;
    EXPECT_EQ("larkspan", match[1].str());
    EXPECT_EQ("UID:" + first + "\r\n", propertyText(*event));
    // Two generations in a row must differ, so the generator has to advance between calls even
    // within one clock reading.
    event->initUID("");
    EXPECT_NE(first, event->getUID());

    // setUIDHost only changes the part after "@" in UIDs generated afterwards.
    event->setUIDHost("example.org");
    event->initUID("");
    ASSERT_TRUE(std::regex_match(event->getUID(), match, GENERATED_UID));
    EXPECT_EQ("example.org", match[1].str());
    // A copy does not take the host.
    EXPECT_EQ("", event->clone()->getUIDHost());
}

// Six forked children each generate 50 UIDs, and all 300 must be distinct. Generation must
// therefore mix in something per process beyond the state each child inherits at fork.
TEST(CICalendarComponentTest, GeneratedUidsDifferAcrossProcesses) {
    // Children forked together share the clock and the UID counter.
    constexpr int CHILDREN = 6;
    constexpr int EACH = 50;
    // Each child gets its own pipe and writes its UIDs to it, one per line, for the parent to read
    // back.
    int pipes[CHILDREN][2];
    pid_t children[CHILDREN];
    for (int i = 0; i < CHILDREN; ++i) {
        ASSERT_EQ(0, pipe(pipes[i]));
        children[i] = fork();
        ASSERT_NE(-1, children[i]);
        if (children[i] == 0) {
            // The child closes its read end and leaves through _exit, so no gtest teardown or
            // atexit handler runs in the copied process. Exit status 1 reports a short write.
            close(pipes[i][0]);
            std::string out;
            auto event = makeEvent();
            for (int n = 0; n < EACH; ++n) {
                event->initUID("");
                out += event->getUID() + "\n";
            }
            const ssize_t sent = write(pipes[i][1], out.data(), out.size());
            _exit(sent == static_cast<ssize_t>(out.size()) ? 0 : 1);
        }
        // The parent closes each write end right after the fork, so its later reads see end of
        // file once the child's copy is closed.
        close(pipes[i][1]);
    }
    std::set<std::string> uids;
    for (int i = 0; i < CHILDREN; ++i) {
        std::string in;
        char buffer[4096];
        ssize_t got;
        // Reading until read returns 0 or -1, before calling waitpid, lets a child finish writing
        // even if its output is more than the pipe holds.
        while ((got = read(pipes[i][0], buffer, sizeof buffer)) > 0) {
            in.append(buffer, static_cast<std::size_t>(got));
        }
        close(pipes[i][0]);
        int status = 0;
        ASSERT_EQ(children[i], waitpid(children[i], &status, 0));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        std::istringstream lines(in);
        std::string uid;
        int count = 0;
        while (std::getline(lines, uid)) {
            EXPECT_TRUE(std::regex_match(uid, GENERATED_UID)) << uid;
            uids.insert(uid);
            ++count;
        }
        // Each child must deliver exactly EACH lines, and every line must match the pattern.
        EXPECT_EQ(EACH, count);
    }
    // The set collapses duplicates, so its size reaches 300 only if no UID repeats, either within
    // one child or across children.
    EXPECT_EQ(static_cast<std::size_t>(CHILDREN * EACH), uids.size());
}

// toResourceName turns any name into a single path segment. "/", backslash, CR, LF and DEL become
// uppercase percent escapes, and the whole names "." and ".." are encoded. Dots elsewhere ("..x"),
// spaces, an existing "%25" and the empty string pass unchanged.
TEST(CICalendarComponentTest, ResourceNamesAreOnePathSegment) {
    const struct {
        const char* name;
        const char* segment;
    } cases[] = {
        {"abc@example.com.ics", "abc@example.com.ics"},
        {"a/b", "a%2Fb"},
        {"..", "%2E%2E"},
        {".", "%2E"},
        {"..x", "..x"},
        {"a\\b\r\nc\x7f", "a%5Cb%0D%0Ac%7F"},
        {"100%25 sure", "100%25 sure"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.segment, CICalendarComponent::toResourceName(c.name)) << c.name;
    }

    // initRURL builds the name from the UID plus ".ics" only when no resource name is set yet, so
    // the second call keeps "abc.ics" despite the new UID.
    auto event = makeEvent();
    event->initUID("abc");
    event->initRURL();
    EXPECT_EQ("abc.ics", event->getRURL());
    event->initUID("other");
    event->initRURL();
    EXPECT_EQ("abc.ics", event->getRURL());  // a resource name is kept

    // With no UID yet, initRURL first generates one, and the resource name is that UID followed by
    // ".ics".
    auto fresh = makeEvent();
    fresh->initRURL();
    EXPECT_FALSE(fresh->getUID().empty());
    EXPECT_EQ(fresh->getUID() + ".ics", fresh->getRURL());

    // A UID containing slashes goes through toResourceName before ".ics" is appended. setRURL
    // applies the same encoding, so ".." is stored as "%2E%2E".
    auto hostile = makeEvent();
    hostile->initUID("../../etc/passwd");
    hostile->initRURL();
    EXPECT_EQ("..%2F..%2Fetc%2Fpasswd.ics", hostile->getRURL());
    hostile->setRURL("..");
    EXPECT_EQ("%2E%2E", hostile->getRURL());
}

// The alarm reads its own private resource-name line before it is added, so that value stays the
// alarm's own field.
TEST(CICalendarComponentTest, PrivatePropertiesCarryResourceNameAndTag) {
    auto event = makeEvent();
    auto alarm = std::make_unique<TestAlarm>(0);
    alarm->read({"ACTION:DISPLAY", "X-QUENTARA-PRIVATE-RURL:alarm.ics"});
    std::unique_ptr<CICalendarComponent> sub = std::move(alarm);
    ASSERT_TRUE(event->addSubComponent(sub));
    // read turns the private resource-name and ETag lines into fields rather than properties. The
    // resource name is text-unescaped first, so "\," becomes ",", and then path-encoded, so "/"
    // becomes "%2F".
    event->read({"UID:u1", "SEQUENCE:3", "X-QUENTARA-PRIVATE-RURL:a\\,b/c.ics",
                 "X-QUENTARA-PRIVATE-ETAG:\"1234\"", "SUMMARY:s"});
    EXPECT_EQ("u1", event->getUID());
    EXPECT_EQ("a,b%2Fc.ics", event->getRURL());
    EXPECT_EQ("\"1234\"", event->getETag());
    EXPECT_FALSE(event->hasProperty(CICalendarComponent::PRIVATE_RURL));
    EXPECT_FALSE(event->hasProperty(CICalendarComponent::PRIVATE_ETAG));

    // text(true) writes the private lines after the ordinary properties and before the
    // sub-components, re-escaping the comma. Here the properties come out in name order, not read
    // order. The alarm writes its own private line.
    EXPECT_EQ(
        "BEGIN:VEVENT\r\nSEQUENCE:3\r\nSUMMARY:s\r\nUID:u1\r\n"
        "X-QUENTARA-PRIVATE-RURL:a\\,b%2Fc.ics\r\nX-QUENTARA-PRIVATE-ETAG:\"1234\"\r\n"
        "BEGIN:VALARM\r\nACTION:DISPLAY\r\nX-QUENTARA-PRIVATE-RURL:alarm.ics\r\nEND:VALARM\r\n"
        "END:VEVENT\r\n",
        event->text(true));
    // text(false) leaves out every private line, both in the component and in its sub-components.
    EXPECT_EQ(
        "BEGIN:VEVENT\r\nSEQUENCE:3\r\nSUMMARY:s\r\nUID:u1\r\n"
        "BEGIN:VALARM\r\nACTION:DISPLAY\r\nEND:VALARM\r\nEND:VEVENT\r\n",
        event->text(false));

    // A missing or mistyped UID or SEQUENCE leaves the fields.
    auto other = makeEvent();
    // The fields are set before their properties are removed, so only the lines read next could
    // change them.
    other->initUID("kept");
    other->setSequence(2);
    other->removeProperties("UID");
    other->removeProperties("SEQUENCE");
    // Each line carries a VALUE other than its expected type (TEXT for SEQUENCE, INTEGER for UID).
    // read ignores both, and the fields keep "kept" and 2.
    other->read({"SEQUENCE;VALUE=TEXT:9", "UID;VALUE=INTEGER:5"});
    EXPECT_EQ("kept", other->getUID());
    EXPECT_EQ(2, other->getSequence());
    EXPECT_EQ(2, other->getOriginalSequence());

    std::ostringstream os;
    // writePrivateText escapes ";" as "\;", and CR and LF as the two-character sequences "\r" and
    // "\n", so the value stays on one content line.
    CICalendarComponent::writePrivateText(os, "X-QUENTARA-PRIVATE-ETAG", "a;b\r\nc");
    EXPECT_EQ("X-QUENTARA-PRIVATE-ETAG:a\\;b\\r\\nc\r\n", os.str());
}

// The alarm shares the event's calendar reference and sets alarmDeleted when it is destroyed,
// which the end of the test checks.
TEST(CICalendarComponentTest, ChangedRaisesSequenceStampsAndTellsTheCalendar) {
    auto calendar = std::make_unique<CICalendar>();
    auto event = makeEvent(calendar->getCalendarRef());
    bool alarmDeleted = false;
    std::unique_ptr<CICalendarComponent> alarm =
        std::make_unique<TestAlarm>(calendar->getCalendarRef(), &alarmDeleted);
    TestAlarm* alarmView = static_cast<TestAlarm*>(alarm.get());
    ASSERT_TRUE(event->addSubComponent(alarm));
    // Reading SEQUENCE sets both the current and the original sequence, and the component is not
    // dirty afterwards.
    event->read({"UID:abc", "SEQUENCE:3"});
    EXPECT_EQ(3, event->getSequence());
    EXPECT_EQ(3, event->getOriginalSequence());
    EXPECT_FALSE(event->isDirty());

    // The call to changed is bracketed by two clock reads, so the LAST-MODIFIED it writes must
    // fall between them, inclusive.
    const CICalendarDateTime before = CICalendarDateTime::nowUtc();
    // changed raises the sequence from 3 to 4 and leaves the original at 3. It marks the event
    // dirty, rewrites SEQUENCE as a single property and adds a UTC LAST-MODIFIED. It also tells
    // the alarm once, without making the alarm dirty.
    event->changed();
    const CICalendarDateTime after = CICalendarDateTime::nowUtc();
    EXPECT_EQ(4, event->getSequence());
    EXPECT_EQ(3, event->getOriginalSequence());
    EXPECT_TRUE(event->isDirty());
    EXPECT_EQ(1, alarmView->changes);
    EXPECT_FALSE(alarmView->isDirty());
    int sequence = 0;
    EXPECT_TRUE(event->loadInteger("SEQUENCE", sequence, iCal::CICalendarValue::INTEGER));
    EXPECT_EQ(4, sequence);
    EXPECT_EQ(1u, event->countProperty("SEQUENCE"));
    CICalendarDateTime modified;
    ASSERT_TRUE(event->loadDateTime("LAST-MODIFIED", modified));
    EXPECT_TRUE(modified.timezone.utc);
    EXPECT_LE(before.compare(modified), 0);
    EXPECT_LE(modified.compare(after), 0);

    // The calendar becomes dirty and holds one record, keyed by the UID "abc", with action CHANGED
    // and the new sequence 4.
    EXPECT_TRUE(calendar->isDirty());
    const auto& records = calendar->getChangeRecords();
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ("abc", records.begin()->first);
    EXPECT_EQ(iCal::CICalendarComponentRecord::CHANGED, records.begin()->second.getAction());
    EXPECT_EQ(4, records.begin()->second.getSequence());

    // Once the calendar is gone the notice is skipped.
    calendar.reset();
    // The calendar reference now names no calendar, yet changed still raises the sequence to 5.
    event->changed();
    EXPECT_EQ(5, event->getSequence());

    // The largest SEQUENCE stays.
    auto top = makeEvent();
    // 2147483647 is INT_MAX, and changed must not wrap it around to a negative number.
    top->read({"SEQUENCE:2147483647"});
    top->changed();
    EXPECT_EQ(INT_MAX, top->getSequence());

    // Destroying the event also destroys the alarm it owns, which sets alarmDeleted.
    event.reset();
    EXPECT_TRUE(alarmDeleted);
}

TEST(CICalendarComponentTest, StampsAndStoreNotices) {
    auto event = makeEvent();
    // An old DTSTAMP is added first, so initDTSTAMP must replace it. Afterwards exactly one
    // DTSTAMP holds the current UTC time.
    event->addProperty(QmsyTest::property("DTSTAMP:20000101T000000Z"));
    event->initDTSTAMP();
    CICalendarDateTime stamp;
    ASSERT_TRUE(event->loadDateTime("DTSTAMP", stamp));
    EXPECT_TRUE(stamp.timezone.utc);
    EXPECT_GT(stamp.year, 2020);
    EXPECT_EQ(1u, event->countProperty("DTSTAMP"));
    EXPECT_NE(std::string::npos, propertyText(*event).find("DTSTAMP:" + stamp.toText()));

    std::unique_ptr<CICalendarComponent> alarm = std::make_unique<TestAlarm>(0);
    CICalendarComponent* alarmView = alarm.get();
    ASSERT_TRUE(event->addSubComponent(alarm));
    // added marks the component and each of its sub-components dirty. removed also marks a
    // component dirty.
    event->added();
    EXPECT_TRUE(event->isDirty());
    EXPECT_TRUE(alarmView->isDirty());
    auto removed = makeEvent();
    removed->removed();
    EXPECT_TRUE(removed->isDirty());
    // A freshly made event counts as a master. Its map key is empty until a UID is set, and then
    // both the map key and the master key equal the UID.
    EXPECT_TRUE(event->isMaster());
    EXPECT_EQ("", event->getMapKey());
    event->initUID("k");
    EXPECT_EQ("k", event->getMapKey());
    EXPECT_EQ("k", event->getMasterKey());
}

TEST(CICalendarComponentTest, DuplicatedForgetsIdentityEverywhere) {
    auto event = makeEvent();
    std::unique_ptr<CICalendarComponent> alarm = std::make_unique<TestAlarm>(0);
    // The alarm gets its own UID and resource name, so the test can see that duplicated clears
    // sub-components too.
    alarm->initUID("alarm");
    alarm->setRURL("alarm.ics");
    CICalendarComponent* alarmView = alarm.get();
    ASSERT_TRUE(event->addSubComponent(alarm));
    event->read({"UID:u", "SEQUENCE:7", "DTSTAMP:20240101T000000Z", "SUMMARY:kept",
                 "X-QUENTARA-PRIVATE-RURL:u.ics", "X-QUENTARA-PRIVATE-ETAG:e"});
    // duplicated removes the UID, SEQUENCE and DTSTAMP properties, zeroes both sequences, clears
    // the resource name and ETag, and marks the component dirty. It does this in the event and in
    // each sub-component, and other properties such as SUMMARY stay.
    event->duplicated();
    for (CICalendarComponent* component :
         {static_cast<CICalendarComponent*>(event.get()), alarmView}) {
        EXPECT_FALSE(component->hasProperty("UID"));
        EXPECT_FALSE(component->hasProperty("SEQUENCE"));
        EXPECT_FALSE(component->hasProperty("DTSTAMP"));
        EXPECT_EQ("", component->getUID());
        EXPECT_EQ(0, component->getSequence());
        EXPECT_EQ(0, component->getOriginalSequence());
        EXPECT_EQ("", component->getRURL());
        EXPECT_EQ("", component->getETag());
        EXPECT_TRUE(component->isDirty());
    }
    EXPECT_TRUE(event->hasProperty("SUMMARY"));
}

TEST(CICalendarComponentTest, SubComponentsAndCopies) {
    auto journal = makeJournal();
    std::unique_ptr<CICalendarComponent> alarm = std::make_unique<TestAlarm>(0);
    // A journal refuses an alarm. On refusal the caller's unique_ptr keeps ownership, and the
    // alarm has no parent.
    EXPECT_FALSE(journal->addSubComponent(alarm));
    ASSERT_NE(nullptr, alarm);
    EXPECT_EQ(nullptr, alarm->getParent());
    EXPECT_FALSE(journal->hasSubComponent(CICalendarComponent::VALARM));

    // makeEvent(9) gives the event calendar reference 9, which is checked again on the copy.
    auto event = makeEvent(9);
    std::unique_ptr<CICalendarComponent> notAnAlarm = makeJournal();
    // An event also refuses a sub-component that is not an alarm, and the caller's pointer stays
    // non-null.
    EXPECT_FALSE(event->addSubComponent(notAnAlarm));
    EXPECT_NE(nullptr, notAnAlarm);
    CICalendarComponent* first = alarm.get();
    // Accepting a sub-component moves ownership, which leaves the caller's pointer null, and makes
    // the event its parent.
    ASSERT_TRUE(event->addSubComponent(alarm));
    EXPECT_EQ(nullptr, alarm);
    std::unique_ptr<CICalendarComponent> second = std::make_unique<TestAlarm>(0);
    second->initUID("second");
    ASSERT_TRUE(event->addSubComponent(second));
    EXPECT_EQ(event.get(), first->getParent());
    // getSubComponent returns the first sub-component of the requested type, or nullptr if there
    // is none.
    EXPECT_EQ(first, event->getSubComponent(CICalendarComponent::VALARM));
    EXPECT_EQ(nullptr, event->getSubComponent(CICalendarComponent::VTODO));

    // A copy holds new alarms whose parent is the copy.
    std::unique_ptr<CICalendarComponent> copy = event->clone();
    // clone deep-copies the sub-components in order and keeps the calendar reference but not the
    // parent. Each copied alarm's parent is the copy.
    ASSERT_EQ(2u, copy->getSubComponents().size());
    EXPECT_EQ(9u, copy->getCalendarRef());
    EXPECT_EQ(nullptr, copy->getParent());
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_NE(event->getSubComponents()[i].get(), copy->getSubComponents()[i].get());
        EXPECT_EQ(copy.get(), copy->getSubComponents()[i]->getParent());
    }
    EXPECT_EQ("second", copy->getSubComponents()[1]->getUID());

    // Removing a pointer that is not a sub-component changes nothing.
    EXPECT_EQ(nullptr, event->removeSubComponent(notAnAlarm.get()));
    EXPECT_EQ(nullptr, event->removeSubComponent(copy->getSubComponents()[0].get()));
    EXPECT_EQ(2u, event->getSubComponents().size());
    // A found sub-component comes back with ownership and no parent, and the remaining ones keep
    // their order.
    std::unique_ptr<CICalendarComponent> taken = event->removeSubComponent(first);
    EXPECT_EQ(first, taken.get());
    EXPECT_EQ(nullptr, taken->getParent());
    ASSERT_EQ(1u, event->getSubComponents().size());
    EXPECT_EQ("second", event->getSubComponents()[0]->getUID());
}

TEST(CICalendarComponentTest, CollectsTheZonesOfSingleTimedValues) {
    auto event = makeEvent();
    // Only single date-time values with a TZID count: DTSTART and RECURRENCE-ID (one shared entry)
    // and the X- property typed DATE-TIME. The DATE-typed DUE, the lists EXDATE and RDATE, and the
    // UTC DTSTAMP add nothing.
    event->read({"DTSTART;TZID=Europe/Berlin:20240101T090000", "DTSTAMP:20240101T000000Z",
                 "EXDATE;VALUE=DATE:20240102", "RDATE;TZID=Asia/Tokyo:20240103T090000",
                 "DUE;VALUE=DATE;TZID=America/New_York:20240104",
                 "X-WHEN;VALUE=DATE-TIME;TZID=Asia/Seoul:20240104T090000",
                 "RECURRENCE-ID;TZID=Europe/Berlin:20240105T090000"});
    std::unique_ptr<CICalendarComponent> alarm = std::make_unique<TestAlarm>(0);
    alarm->addProperty(
        QmsyTest::property("TRIGGER;VALUE=DATE-TIME;TZID=Europe/Paris:20240101T080000"));
    // The zone of the alarm's TRIGGER must not appear in the result.
    ASSERT_TRUE(event->addSubComponent(alarm));
    // collectTimezones adds to the set it is given, so entries already there remain.
    std::set<std::string> tzids{"Already/There"};
    event->collectTimezones(tzids);
    EXPECT_EQ((std::set<std::string>{"Already/There", "Asia/Seoul", "Europe/Berlin"}), tzids);
}

}  // namespace
