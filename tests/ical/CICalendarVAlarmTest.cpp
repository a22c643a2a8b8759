// Alarms: reading their fields, the first and the next trigger, marking triggers, the setters.
#include "ical/CICalendarVAlarm.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>

#include "ical/CICalendarVEvent.h"
#include "tests/ical/ComponentTestSupport.h"

namespace {

using iCal::CICalendarDateTime;
using iCal::CICalendarDuration;
using iCal::CICalendarVAlarm;
using QmsyTest::at;
using QmsyTest::FixedClock;
using QmsyTest::propertyText;

std::unique_ptr<CICalendarVAlarm> alarmFrom(std::initializer_list<const char*> lines) {
    return QmsyTest::componentFrom<CICalendarVAlarm>(0, lines);
}

CICalendarDuration seconds(int64_t total) {
    CICalendarDuration duration;
    duration.setTotalSeconds(total);
    return duration;
}

// `minutes` from the clock's now (UTC).
CICalendarDateTime fromNow(int64_t minutes) {
    return iCal::CICalendarClock::nowUtc() + seconds(minutes * 60);
}

TEST(CICalendarVAlarmTest, ReadsActionTriggerRepeatsAndStatus) {
    const struct {
        std::initializer_list<const char*> lines;
        int actionKind;
        int objectKind;
    } actions[] = {
        {{"DESCRIPTION:ignored"}, CICalendarVAlarm::DISPLAY, CICalendarVAlarm::DISPLAY},
        {{"ACTION:PROCEDURE"}, CICalendarVAlarm::PROCEDURE, CICalendarVAlarm::UNKNOWN},
        {{"ACTION:display"}, CICalendarVAlarm::UNKNOWN, CICalendarVAlarm::UNKNOWN},
        {{"ACTION:AUDIO"}, CICalendarVAlarm::AUDIO, CICalendarVAlarm::AUDIO},
        {{"ACTION:EMAIL"}, CICalendarVAlarm::EMAIL, CICalendarVAlarm::EMAIL},
    };
    for (const auto& c : actions) {
        auto alarm = alarmFrom(c.lines);
        EXPECT_EQ(c.actionKind, alarm->getActionKind()) << *c.lines.begin();
        EXPECT_EQ(c.objectKind, alarm->getAction().getKind()) << *c.lines.begin();
    }
    // Without ACTION the constructor's display action stays, not read from DESCRIPTION.
    EXPECT_EQ("", dynamic_cast<const CICalendarVAlarm::CICalendarVAlarmDisplay&>(
                      alarmFrom({"DESCRIPTION:ignored"})->getAction())
                      .description);

    auto audio = QmsyTest::componentFrom<CICalendarVAlarm>(
        0, {"ACTION:AUDIO", "X-QUENTARA-SPEAK-TEXT:Wake up", "ATTACH:file.wav"});
    EXPECT_EQ(
        "Wake up",
        dynamic_cast<const CICalendarVAlarm::CICalendarVAlarmAudio&>(audio->getAction()).speakText);
    EXPECT_TRUE(audio->hasProperty("ATTACH"));

    auto email = QmsyTest::componentFrom<CICalendarVAlarm>(
        0, {"ACTION:EMAIL", "DESCRIPTION:Body", "SUMMARY:Subject", "ATTENDEE:mailto:a@example.com",
            "ATTENDEE;VALUE=TEXT:b", "ATTENDEE:mailto:c@example.com"});
    const auto& mail =
        dynamic_cast<const CICalendarVAlarm::CICalendarVAlarmEmail&>(email->getAction());
    EXPECT_EQ("Body", mail.description);
    EXPECT_EQ("Subject", mail.summary);
    EXPECT_EQ((std::vector<std::string>{"mailto:a@example.com", "mailto:c@example.com"}),
              mail.attendees);

    const struct {
        const char* trigger;
        bool absolute;
        int64_t offset;
        bool relatedStart;
    } triggers[] = {
        {"X-NONE:x", false, 3600, true},
        {"TRIGGER;RELATED=END:-PT15M", false, -900, false},
        {"TRIGGER;RELATED=START:PT5M", false, 300, true},
        {"TRIGGER;RELATED=LATER:PT5M", false, 300, true},
        {"TRIGGER;VALUE=DATE-TIME:20240110T083000Z", true, 3600, true},
    };
    for (const auto& c : triggers) {
        auto alarm = alarmFrom({c.trigger});
        EXPECT_EQ(c.absolute, alarm->isTriggerAbsolute()) << c.trigger;
        EXPECT_EQ(c.offset, alarm->getTriggerOffset().getTotalSeconds()) << c.trigger;
        EXPECT_EQ(c.relatedStart, alarm->isTriggerRelatedStart()) << c.trigger;
    }
    EXPECT_EQ("20240110T083000Z", QmsyTest::componentFrom<CICalendarVAlarm>(
                                      0, {"TRIGGER;VALUE=DATE-TIME:20240110T083000Z"})
                                      ->getTriggerAbsolute()
                                      .toText());

    const struct {
        std::initializer_list<const char*> lines;
        int repeats;
        int64_t interval;
        int status;
    } rest[] = {
        {{"X-NONE:x"}, 0, 300, CICalendarVAlarm::PENDING},
        {{"REPEAT:2", "DURATION:PT10M", "X-QUENTARA-ALARM-STATUS:DISABLED"},
         2,
         600,
         CICalendarVAlarm::DISABLED},
        {{"REPEAT:-3", "X-QUENTARA-ALARM-STATUS:COMPLETED"}, 0, 300, CICalendarVAlarm::COMPLETED},
        {{"X-QUENTARA-ALARM-STATUS:snoozed"}, 0, 300, CICalendarVAlarm::PENDING},
    };
    for (const auto& c : rest) {
        auto alarm = alarmFrom(c.lines);
        EXPECT_EQ(c.repeats, alarm->getRepeatCount()) << *c.lines.begin();
        EXPECT_EQ(c.interval, alarm->getRepeatInterval().getTotalSeconds()) << *c.lines.begin();
        EXPECT_EQ(c.status, alarm->getStatus()) << *c.lines.begin();
    }
    EXPECT_EQ("20240110T083000Z", QmsyTest::componentFrom<CICalendarVAlarm>(
                                      0, {"X-QUENTARA-LAST-TRIGGER:20240110T083000Z"})
                                      ->getLastTrigger()
                                      .toText());
}

TEST(CICalendarVAlarmTest, FirstTriggerFromTheParent) {
    auto event = std::make_unique<iCal::CICalendarVEvent>(0);
    QmsyTest::readInto(*event, {"UID:e", "DTSTART:20240110T090000Z", "DTEND:20240110T100000Z"});
    std::unique_ptr<iCal::CICalendarComponent> owned = alarmFrom({"TRIGGER;RELATED=END:-PT15M"});
    auto* alarm = static_cast<CICalendarVAlarm*>(owned.get());
    CICalendarDateTime trigger = at("19990101T000000");
    alarm->getTriggerTime(trigger);
    EXPECT_EQ("19990101T000000", trigger.toText());  // no parent: untouched
    ASSERT_TRUE(event->addSubComponent(owned));
    alarm->getTriggerTime(trigger);
    EXPECT_EQ("20240110T094500Z", trigger.toText());
    alarm->setTriggerRelative(seconds(-600), true);
    alarm->getTriggerTime(trigger);
    EXPECT_EQ("20240110T085000Z", trigger.toText());
    alarm->setTriggerAbsolute(at("20240109T120000Z"));
    alarm->getTriggerTime(trigger);
    EXPECT_EQ("20240109T120000Z", trigger.toText());
}

TEST(CICalendarVAlarmTest, NextTriggerAgainstTheClock) {
    FixedClock clock("20240315T120000Z");
    const struct {
        int64_t triggerMinutes;  // from now
        int repeats;
        int64_t intervalMinutes;
        int64_t lastMinutes;  // from now; 0: no last trigger stored
        int status;
        int done;
        int64_t nextMinutes;  // from now; 0: no next trigger
        const char* why;
    } cases[] = {
        {-25, 2, 10, 0, CICalendarVAlarm::PENDING, 2, -5, "both repeats due: the second, late"},
        {30, 2, 10, 0, CICalendarVAlarm::PENDING, 0, 30, "still to come"},
        {-1440, 0, 10, 0, CICalendarVAlarm::PENDING, 0, -1440, "a day late still goes off"},
        {-1441, 0, 10, 0, CICalendarVAlarm::COMPLETED, 0, 0, "more than a day past"},
        {-5, 2, 10, -5, CICalendarVAlarm::PENDING, 1, 5, "gone off: the next repeat"},
        {-5, 0, 10, -5, CICalendarVAlarm::COMPLETED, 0, 0, "gone off, no repeat left"},
        {-5040, 2, 2880, 0, CICalendarVAlarm::PENDING, 2, 720,
         "a repeat more than a day past: the one after"},
    };
    for (const auto& c : cases) {
        auto alarm = alarmFrom({"X-NONE:x"});
        alarm->setTriggerAbsolute(fromNow(c.triggerMinutes));
        alarm->setRepeats(c.repeats, seconds(c.intervalMinutes * 60));
        if (c.lastMinutes != 0) {
            CICalendarDateTime last = fromNow(c.lastMinutes);
            alarm->markTriggered(last);
            alarm->setStatus(CICalendarVAlarm::PENDING);
        }
        alarm->computeNextTrigger();
        EXPECT_EQ(c.status, alarm->getStatus()) << c.why;
        EXPECT_EQ(c.done, alarm->getDoneCount()) << c.why;
        EXPECT_TRUE(alarm->isNextTriggerCurrent());
        EXPECT_EQ(
            c.nextMinutes == 0 ? CICalendarDateTime().toText() : fromNow(c.nextMinutes).toText(),
            alarm->getNextTrigger().toText())
            << c.why;
    }

    // A relative trigger without a parent counts from the default date-time, which
    // equals the default last trigger.
    auto orphan = alarmFrom({"TRIGGER:-PT5M"});
    orphan->computeNextTrigger();
    EXPECT_EQ(CICalendarVAlarm::COMPLETED, orphan->getStatus());
    // Once completed nothing moves; an alarm's change only clears the current flag.
    orphan->setStatus(CICalendarVAlarm::COMPLETED);
    orphan->changed();
    EXPECT_FALSE(orphan->isNextTriggerCurrent());
    orphan->computeNextTrigger();
    EXPECT_FALSE(orphan->isNextTriggerCurrent());
    EXPECT_EQ(0, orphan->getSequence());
    EXPECT_FALSE(orphan->isDirty());
}

TEST(CICalendarVAlarmTest, MarkTriggeredWalksTheRepeats) {
    FixedClock clock("20240315T120000Z");
    auto alarm = QmsyTest::componentFrom<CICalendarVAlarm>(
        0, {"TRIGGER;VALUE=DATE-TIME:20240315T123000Z", "REPEAT:1", "DURATION:PT10M"});
    alarm->computeNextTrigger();
    CICalendarDateTime trigger = alarm->getNextTrigger();
    EXPECT_TRUE(alarm->markTriggered(trigger));
    EXPECT_EQ("20240315T124000Z", trigger.toText());
    EXPECT_EQ("20240315T123000Z", alarm->getLastTrigger().toText());
    EXPECT_EQ(
        "DURATION:PT10M\r\nREPEAT:1\r\nTRIGGER;VALUE=DATE-TIME:20240315T123000Z\r\n"
        "X-QUENTARA-ALARM-STATUS:PENDING\r\nX-QUENTARA-LAST-TRIGGER:20240315T123000Z\r\n",
        propertyText(*alarm));

    EXPECT_FALSE(alarm->markTriggered(trigger));
    EXPECT_EQ("20240315T124000Z", trigger.toText());
    EXPECT_EQ(CICalendarVAlarm::COMPLETED, alarm->getStatus());

    // Read again, the alarm knows what went off last and that it is done.
    auto reread = std::make_unique<CICalendarVAlarm>(0);
    for (const auto& entry : alarm->getProperties()) {
        reread->addProperty(entry.second);
    }
    reread->finalise();
    EXPECT_EQ("20240315T124000Z", reread->getLastTrigger().toText());
    EXPECT_EQ(CICalendarVAlarm::COMPLETED, reread->getStatus());
}

TEST(CICalendarVAlarmTest, SettersWriteTheirProperties) {
    auto alarm = alarmFrom({"DESCRIPTION:old"});
    auto email = std::make_unique<CICalendarVAlarm::CICalendarVAlarmEmail>();
    email->description = "Body";
    email->summary = "";
    email->attendees = {"mailto:a@example.com", "mailto:b@example.com"};
    alarm->setAction(CICalendarVAlarm::EMAIL, std::move(email));
    EXPECT_EQ(
        "ACTION:EMAIL\r\nATTENDEE:mailto:a@example.com\r\nATTENDEE:mailto:b@example.com\r\n"
        "DESCRIPTION:Body\r\nSUMMARY:\r\n",
        propertyText(*alarm));

    auto audio = std::make_unique<CICalendarVAlarm::CICalendarVAlarmAudio>();
    audio->speakText = "Hello";
    alarm->setAction(CICalendarVAlarm::AUDIO, std::move(audio));
    EXPECT_EQ("ACTION:AUDIO\r\nX-QUENTARA-SPEAK-TEXT:Hello\r\n", propertyText(*alarm));

    // A copy has an action of its own.
    std::unique_ptr<iCal::CICalendarComponent> copy = alarm->clone();
    alarm->setAction(CICalendarVAlarm::PROCEDURE,
                     std::make_unique<CICalendarVAlarm::CICalendarVAlarmUnknown>());
    EXPECT_EQ("ACTION:PROCEDURE\r\n", propertyText(*alarm));
    const auto& copied = static_cast<CICalendarVAlarm&>(*copy);
    EXPECT_EQ(CICalendarVAlarm::AUDIO, copied.getAction().getKind());
    EXPECT_EQ(
        "Hello",
        dynamic_cast<const CICalendarVAlarm::CICalendarVAlarmAudio&>(copied.getAction()).speakText);

    auto bare = alarmFrom({"X-NONE:x"});
    bare->removeProperties("X-NONE");
    bare->setTriggerRelative(seconds(-900), true);
    EXPECT_EQ("TRIGGER;RELATED=START:-PT15M\r\n", propertyText(*bare));
    bare->setTriggerRelative(seconds(0), false);
    EXPECT_EQ("TRIGGER;RELATED=END:P\r\n", propertyText(*bare));
    bare->setTriggerAbsolute(at("20240110T083000Z"));
    EXPECT_EQ("TRIGGER;VALUE=DATE-TIME:20240110T083000Z\r\n", propertyText(*bare));
    bare->removeProperties("TRIGGER");

    bare->setRepeats(2, seconds(300));
    EXPECT_EQ("DURATION:PT5M\r\nREPEAT:2\r\n", propertyText(*bare));
    bare->setRepeats(0, seconds(300));
    EXPECT_EQ("", propertyText(*bare));
    EXPECT_EQ(0, bare->getRepeatCount());

    bare->setStatus(7);
    EXPECT_EQ("X-QUENTARA-ALARM-STATUS:\r\n", propertyText(*bare));
    bare->setStatus(CICalendarVAlarm::DISABLED);
    EXPECT_EQ("X-QUENTARA-ALARM-STATUS:DISABLED\r\n", propertyText(*bare));
}

}  // namespace
