// Alarms: reading their fields, the first and the next trigger, marking triggers, the setters.
#include "ical/CICalendarVAlarm.h"

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ical/CICalendarVEvent.h"
#include "runtime/CICalendarTimezoneStore.h"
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

// The status, done count and next trigger (text and zone) of an alarm.
struct AlarmOutcome {
    int status;
    int done;
    std::string next;
};

std::string describeTrigger(const CICalendarDateTime& t) {
    return t.toText() + (t.timezone.tzid.empty() ? "" : ";TZID=" + t.timezone.tzid);
}

// What computeNextTrigger would give by walking the repeats one addition at a time, from the
// trigger, or, for a date with repeats whose interval is shorter than a day (which added to a
// date keeps it), from the start of its day.
AlarmOutcome walkedOutcome(const CICalendarVAlarm& alarm) {
    const int repeats = alarm.getRepeatCount();
    const CICalendarDuration& interval = alarm.getRepeatInterval();
    AlarmOutcome outcome{alarm.getStatus(), alarm.getDoneCount(),
                         describeTrigger(alarm.getNextTrigger())};
    if (outcome.status == CICalendarVAlarm::COMPLETED) {
        return outcome;
    }
    const CICalendarDateTime now = iCal::CICalendarClock::nowUtc();
    CICalendarDateTime trigger;
    alarm.getTriggerTime(trigger);
    if (trigger.dateOnly && repeats > 0 && interval.getTotalSeconds() > 0 &&
        interval.getTotalSeconds() < 86400) {
        trigger =
            CICalendarDateTime(trigger.year, trigger.month, trigger.day, 0, 0, 0, trigger.timezone);
        trigger.normalize();
    }
    int done = 0;
    while (done < repeats && (trigger + interval).compare(now) <= 0) {
        trigger = trigger + interval;
        ++done;
    }
    outcome.done = done;
    if (trigger.compare(alarm.getLastTrigger()) != 0 &&
        (now - trigger).getTotalSeconds() <= 86400) {
        outcome.next = describeTrigger(trigger);
    } else if (done == repeats) {
        outcome.status = CICalendarVAlarm::COMPLETED;
    } else {
        outcome.next = describeTrigger(trigger + interval);
        outcome.done = done + 1;
    }
    return outcome;
}

// Offsets for the named zones of the next test: "Asia/Tokyo" +09:00 always; "Europe/Rising"
// +01:00 before July (local month), +02:00 from July on; "Europe/Falling" the other way round.
// The model's own store comes back at the end.
class AlarmZones : public iCal::CICalendarTimezoneStore {
  public:
    AlarmZones() : modelStore_(iCal::getTimezoneStore()) { iCal::setTimezoneStore(this); }
    ~AlarmZones() override { iCal::setTimezoneStore(&modelStore_); }
    AlarmZones(const AlarmZones&) = delete;
    AlarmZones& operator=(const AlarmZones&) = delete;

    int32_t getTimezoneOffsetSeconds(const std::string& tzid,
                                     const CICalendarDateTime& dateTime) const override {
        if (tzid == "Asia/Tokyo") {
            return 9 * 3600;
        }
        if (tzid == "Europe/Rising") {
            return dateTime.month < 7 ? 3600 : 7200;
        }
        if (tzid == "Europe/Falling") {
            return dateTime.month < 7 ? 7200 : 3600;
        }
        return 0;
    }
    std::string getTimezoneDescriptor(const std::string&,
                                      const CICalendarDateTime&) const override {
        return "";
    }

  private:
    const iCal::CICalendarTimezoneStore& modelStore_;
};

// The repeats due are counted by arithmetic; for every small case the outcome is the one that
// walking them one addition at a time gives, whatever form the trigger takes.
TEST(CICalendarVAlarmTest, NextTriggerAsWalkingTheRepeatsGivesIt) {
    const AlarmZones zones;
    const auto inZone = [](const char* tzid) {
        return [tzid](CICalendarDateTime t) {
            iCal::CICalendarTimezone zone;
            zone.utc = false;
            zone.tzid = tzid;
            t.adjustTimezone(zone);
            return t;
        };
    };
    // The floating date of the day of a date-time.
    const auto floatingDate = [](CICalendarDateTime t) {
        t.timezone.utc = false;
        t.dateOnly = true;
        t.normalize();
        return t;
    };
    // Where the trigger comes from: itself, or relative to the parent: 15 minutes before the end
    // of an event, or 15 minutes before the start of an all-day event (a date: the day before
    // its start).
    enum Relative { ABSOLUTE, BEFORE_END, BEFORE_ALL_DAY_START };
    const struct {
        const char* form;
        const char* now;
        std::function<CICalendarDateTime(CICalendarDateTime)> trigger;  // from a UTC time
        Relative relative;
    } forms[] = {
        {"UTC", "20240315T120000Z", [](CICalendarDateTime t) { return t; }, ABSOLUTE},
        {"floating", "20240315T120000Z",
         [](CICalendarDateTime t) {
             t.timezone.utc = false;
             return t;
         },
         ABSOLUTE},
        {"date only", "20240315T120000Z", floatingDate, ABSOLUTE},
        {"fields out of range, as read", "20240315T120000Z",
         [](CICalendarDateTime t) {
             t.minutes -= 1;
             t.seconds += 60;
             t.posixValid = false;
             return t;
         },
         ABSOLUTE},
        {"Tokyo", "20240315T120000Z", inZone("Asia/Tokyo"), ABSOLUTE},
        {"date only in Tokyo", "20240315T200000Z",
         [&inZone](CICalendarDateTime t) {
             t = inZone("Asia/Tokyo")(t);
             t.dateOnly = true;
             t.normalize();
             return t;
         },
         ABSOLUTE},
        // Repeats counted across a change of offset (now not within the hour after a rise,
        // where walking them may stop at a repeat before the rise that compares after now).
        {"offset rising on July 1, now after", "20240701T013000Z", inZone("Europe/Rising"),
         ABSOLUTE},
        {"offset rising on July 1, now before", "20240630T120000Z", inZone("Europe/Rising"),
         ABSOLUTE},
        {"offset falling on July 1, now after", "20240701T013000Z", inZone("Europe/Falling"),
         ABSOLUTE},
        {"relative to an event's end", "20240315T120000Z", [](CICalendarDateTime t) { return t; },
         BEFORE_END},
        {"relative to an all-day event's start", "20240315T120000Z", floatingDate,
         BEFORE_ALL_DAY_START},
    };
    const int64_t triggerMinutes[] = {-100000, -1441, -1440, -25, -1, 0, 1, 3000};
    const int64_t intervals[] = {600, 1, 3600, 86399, 86400, 90000, 0, -600, -86400};
    const int repeatCounts[] = {0, 1, 2, 7, 150, -2};
    enum Last { NONE, THE_TRIGGER, THE_FIRST_REPEAT };

    int cases = 0;
    int mismatches = 0;
    int completed = 0;
    int manyDone = 0;
    for (const auto& form : forms) {
        FixedClock clock(form.now);
        for (const int64_t minutes : triggerMinutes) {
            const CICalendarDateTime trigger = form.trigger(fromNow(minutes));
            for (const int64_t interval : intervals) {
                for (const int repeats : repeatCounts) {
                    for (const Last last : {NONE, THE_TRIGGER, THE_FIRST_REPEAT}) {
                        auto event = std::make_unique<iCal::CICalendarVEvent>(0);
                        std::unique_ptr<iCal::CICalendarComponent> owned = alarmFrom({"X-NONE:x"});
                        auto* alarm = static_cast<CICalendarVAlarm*>(owned.get());
                        if (form.relative == BEFORE_END) {
                            const std::string end = "DTEND:" + (trigger + seconds(900)).toText();
                            QmsyTest::readInto(*event,
                                               {"UID:e", "DTSTART:20000101T000000Z", end.c_str()});
                            ASSERT_TRUE(event->addSubComponent(owned));
                            alarm->setTriggerRelative(seconds(-900), false);
                        } else if (form.relative == BEFORE_ALL_DAY_START) {
                            const std::string start =
                                "DTSTART;VALUE=DATE:" + (trigger + seconds(86400)).toText();
                            QmsyTest::readInto(*event, {"UID:e", start.c_str()});
                            ASSERT_TRUE(event->addSubComponent(owned));
                            alarm->setTriggerRelative(seconds(-900), true);
                        } else {
                            alarm->setTriggerAbsolute(trigger);
                        }
                        alarm->setRepeats(repeats, seconds(interval));
                        if (last != NONE) {
                            CICalendarDateTime wentOff =
                                last == THE_TRIGGER ? trigger : trigger + seconds(interval);
                            alarm->markTriggered(wentOff);
                            alarm->setStatus(CICalendarVAlarm::PENDING);
                        }
                        const AlarmOutcome expected = walkedOutcome(*alarm);
                        alarm->computeNextTrigger();
                        ++cases;
                        completed += expected.status == CICalendarVAlarm::COMPLETED ? 1 : 0;
                        manyDone += expected.done > 2 ? 1 : 0;
                        if (expected.status != alarm->getStatus() ||
                            expected.done != alarm->getDoneCount() ||
                            expected.next != describeTrigger(alarm->getNextTrigger())) {
                            if (++mismatches <= 10) {
                                ADD_FAILURE()
                                    << form.form << ", trigger " << minutes << " min from "
                                    << form.now << ", interval " << interval << " s, repeats "
                                    << repeats << ", last " << last << ": walked "
                                    << expected.status << "/" << expected.done << "/"
                                    << expected.next << ", counted " << alarm->getStatus() << "/"
                                    << alarm->getDoneCount() << "/"
                                    << describeTrigger(alarm->getNextTrigger());
                            }
                        }
                    }
                }
            }
        }
    }
    EXPECT_EQ(0, mismatches) << "of " << cases;
    // The table reaches both ends: alarms completed, and many repeats counted.
    EXPECT_GT(completed, cases / 10);
    EXPECT_GT(manyDone, cases / 10);
}

// REPEAT is a number from the calendar text: counting up to 2^31 - 1 repeats costs no more
// than counting two, and no product of a count and an interval overflows.
TEST(CICalendarVAlarmTest, TheLargestRepeatCountIsCountedAtOnce) {
    FixedClock clock("20240315T120000Z");
    const struct {
        const char* trigger;
        const char* interval;
        int status;
        int done;
        const char* next;  // "": unchanged
    } cases[] = {
        // 1710504000 seconds since the trigger: the repeat due is now.
        {"19700101T000000Z", "PT1S", CICalendarVAlarm::PENDING, 1710504000, "20240315T120000Z"},
        // 2828 weeks reach 2024-03-14, more than a day past: the next one.
        {"19700101T000000Z", "P1W", CICalendarVAlarm::PENDING, 2829, "20240321T000000Z"},
        {"20300101T000000Z", "PT1S", CICalendarVAlarm::PENDING, 0, "20300101T000000Z"},
        // Every repeat at the trigger, or before it: all are due, long past.
        {"19700101T000000Z", "PT0S", CICalendarVAlarm::COMPLETED, 2147483647, ""},
        {"19700101T000000Z", "-PT1S", CICalendarVAlarm::COMPLETED, 2147483647, ""},
        {"20240315T120000Z", "-P1000000W", CICalendarVAlarm::COMPLETED, 2147483647, ""},
        // A date with an interval under a day counts from the start of its day: by noon, 43,200
        // repeats of a second.
        {"20240315", "PT1S", CICalendarVAlarm::PENDING, 43200, "20240315T120000"},
    };
    for (const auto& c : cases) {
        auto alarm = alarmFrom({"REPEAT:2147483647", "X-NONE:x"});
        ASSERT_EQ(2147483647, alarm->getRepeatCount());
        CICalendarDuration interval;
        interval.parse(c.interval);
        alarm->setRepeats(alarm->getRepeatCount(), interval);
        alarm->setTriggerAbsolute(at(c.trigger));
        const CICalendarDateTime before = alarm->getNextTrigger();
        alarm->computeNextTrigger();
        EXPECT_EQ(c.status, alarm->getStatus()) << c.trigger << " " << c.interval;
        EXPECT_EQ(c.done, alarm->getDoneCount()) << c.trigger << " " << c.interval;
        if (*c.next != '\0') {
            EXPECT_EQ(c.next, alarm->getNextTrigger().toText()) << c.trigger << " " << c.interval;
        } else {
            EXPECT_EQ(before.toText(), alarm->getNextTrigger().toText()) << c.trigger;
        }
    }

    // The longest interval the text holds, 2^32 - 1 weeks (82 million years), moves a trigger
    // that far; the day field does not wrap.
    auto far = alarmFrom(
        {"TRIGGER;VALUE=DATE-TIME:00010101T000000Z", "REPEAT:2147483647", "DURATION:P4294967295W"});
    far->computeNextTrigger();
    EXPECT_EQ(CICalendarVAlarm::PENDING, far->getStatus());
    EXPECT_EQ(1, far->getDoneCount());
    EXPECT_GT(far->getNextTrigger().year, 82000000);
    CICalendarDateTime next = far->getNextTrigger();
    EXPECT_TRUE(far->markTriggered(next));
    EXPECT_GT(next.year, 164000000);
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

// A caller that works out an alarm's next trigger an hour before it, then marks the alarm each
// time its trigger is due: every marking moves the trigger on or completes the alarm, within
// REPEAT + 1 markings, and computeNextTrigger at the new trigger agrees with the marking. A date
// with an interval shorter than a day (which added to a date keeps it) is taken as the start of its
// day; repeats at or before their trigger (an interval of 0 or less) all go off with it.
TEST(CICalendarVAlarmTest, EachMarkingMovesTheTriggerOnOrCompletesTheAlarm) {
    const std::vector<const char*> hourly = {"20240315T000000", "20240315T010000",
                                             "20240315T020000", "20240315T030000",
                                             "20240315T040000", "20240315T050000"};
    const struct {
        const char* form;
        const char* trigger;  // TRIGGER
        const char* interval;
        const char* allDayStart;  // DTSTART;VALUE=DATE of the event holding the alarm, or ""
        std::vector<const char*> marked;  // the triggers that go off, in order
    } cases[] = {
        {"a date, PT1H", "TRIGGER;VALUE=DATE:20240315", "PT1H", "", hourly},
        {"an all-day event's start, PT1H", "TRIGGER:-PT15M", "PT1H", "20240316", hourly},
        {"a date, PT23H59M59S",
         "TRIGGER;VALUE=DATE:20240315",
         "PT23H59M59S",
         "",
         {"20240315T000000", "20240315T235959", "20240316T235958", "20240317T235957",
          "20240318T235956", "20240319T235955"}},
        {"a date, P1D",
         "TRIGGER;VALUE=DATE:20240315",
         "P1D",
         "",
         {"20240315", "20240316", "20240317", "20240318", "20240319", "20240320"}},
        {"a date, PT0S", "TRIGGER;VALUE=DATE:20240315", "PT0S", "", {"20240315"}},
        {"an all-day event's start, PT0S", "TRIGGER:-PT15M", "PT0S", "20240316", {"20240315"}},
        {"a date-time, PT0S",
         "TRIGGER;VALUE=DATE-TIME:20240315T120000Z",
         "PT0S",
         "",
         {"20240315T120000Z"}},
        {"a date-time, -PT10M",
         "TRIGGER;VALUE=DATE-TIME:20240315T120000Z",
         "-PT10M",
         "",
         {"20240315T120000Z"}},
    };
    std::time_t now = 0;
    const FixedClock restored(0);
    iCal::CICalendarClock::setSource([&now] { return now; });
    for (const auto& c : cases) {
        const std::string interval = std::string("DURATION:") + c.interval;
        std::unique_ptr<iCal::CICalendarComponent> owned =
            alarmFrom({c.trigger, "REPEAT:5", interval.c_str()});
        auto* alarm = static_cast<CICalendarVAlarm*>(owned.get());
        auto event = std::make_unique<iCal::CICalendarVEvent>(0);
        if (*c.allDayStart != '\0') {
            const std::string start = std::string("DTSTART;VALUE=DATE:") + c.allDayStart;
            QmsyTest::readInto(*event, {"UID:e", start.c_str()});
            ASSERT_TRUE(event->addSubComponent(owned));
        }
        now = static_cast<std::time_t>(at(c.marked.front()).getPosixSeconds()) - 3600;
        alarm->computeNextTrigger();
        for (std::size_t i = 0; i < c.marked.size(); ++i) {
            const CICalendarDateTime due = alarm->getNextTrigger();
            ASSERT_EQ(c.marked[i], due.toText()) << c.form << ", marking " << i + 1;
            now = static_cast<std::time_t>(due.getPosixSeconds());
            CICalendarDateTime trigger = due;
            const bool more = alarm->markTriggered(trigger);
            ASSERT_EQ(i + 1 < c.marked.size(), more) << c.form << ", marking " << i + 1;
            if (!more) {
                // Every repeat done, as the count takes them.
                EXPECT_EQ(5, alarm->getDoneCount()) << c.form;
                break;
            }
            EXPECT_GT(trigger.compare(due), 0) << c.form << ", marking " << i + 1;
            // Worked out afresh once the new trigger is due, the count gives what the marking
            // gave.
            const int done = alarm->getDoneCount();
            now = static_cast<std::time_t>(trigger.getPosixSeconds());
            alarm->computeNextTrigger();
            EXPECT_EQ(CICalendarVAlarm::PENDING, alarm->getStatus()) << c.form;
            EXPECT_EQ(done, alarm->getDoneCount()) << c.form << ", marking " << i + 1;
            EXPECT_EQ(trigger.toText(), alarm->getNextTrigger().toText())
                << c.form << ", marking " << i + 1;
        }
        EXPECT_EQ(CICalendarVAlarm::COMPLETED, alarm->getStatus()) << c.form;
    }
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
