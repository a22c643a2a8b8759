// Alarms: reading their fields, the first and the next trigger, marking triggers, the setters.
#include "ical/CICalendarVAlarm.h"

#include <gtest/gtest.h>

#include <ctime>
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

// Offsets for the named zones of the tests below: "Asia/Tokyo" +09:00 always; "Europe/Rising"
// +01:00 before July (local month), +02:00 from July on; "Europe/Falling" the other way round.
// So local 00:00 to 00:59 on July 1 in "Europe/Rising" are the same instants as 23:00 to 23:59
// on June 30, and the hour after 22:00 UTC on June 30 has no local name in "Europe/Falling".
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

// A date or date-time written "<text>[;TZID=<zone>]": the text as read (a date for eight
// characters, UTC when it ends in "Z", floating otherwise), in the named zone when one is given.
CICalendarDateTime dateTimeOf(const std::string& notation) {
    const std::string marker = ";TZID=";
    const std::size_t mark = notation.find(marker);
    CICalendarDateTime value = at(notation.substr(0, mark));
    if (mark != std::string::npos) {
        value.timezone.tzid = notation.substr(mark + marker.size());
    }
    return value;
}

// A date-time of the model in the notation of dateTimeOf.
std::string notationOf(const CICalendarDateTime& t) {
    return t.toText() + (t.timezone.tzid.empty() ? "" : ";TZID=" + t.timezone.tzid);
}

// An alarm for the tables below, with the event that holds it when its trigger is relative.
struct AlarmOnTrial {
    std::unique_ptr<iCal::CICalendarComponent> own;  // the alarm, when no event holds it
    std::unique_ptr<iCal::CICalendarVEvent> event;
    CICalendarVAlarm* alarm = nullptr;
};

// `trigger` is a date or date-time in the notation of dateTimeOf (TRIGGER;VALUE=DATE-TIME, or a
// date), or "<offset> from <line of the event>": "from DTEND:..." is RELATED=END on an event that
// starts on 2024-01-01, "from DTSTART;VALUE=DATE:..." RELATED=START on an all-day event. `last` is
// the trigger that went off, as X-QUENTARA-LAST-TRIGGER holds it ("": none). The count and the
// interval are set through setRepeats, which takes a negative count as it is.
AlarmOnTrial alarmOnTrial(const std::string& trigger, int repeats, const std::string& interval,
                          const std::string& last) {
    AlarmOnTrial trial;
    trial.own = std::make_unique<CICalendarVAlarm>(0);
    trial.alarm = static_cast<CICalendarVAlarm*>(trial.own.get());
    if (!last.empty()) {
        const CICalendarDateTime wentOff = dateTimeOf(last);
        std::string line = CICalendarVAlarm::LAST_TRIGGER;
        line += wentOff.dateOnly ? ";VALUE=DATE" : "";
        line += wentOff.timezone.tzid.empty() ? "" : ";TZID=" + wentOff.timezone.tzid;
        trial.alarm->addProperty(QmsyTest::property(line + ":" + wentOff.toText()));
    }
    trial.alarm->finalise();
    const std::size_t from = trigger.find(" from ");
    if (from == std::string::npos) {
        trial.alarm->setTriggerAbsolute(dateTimeOf(trigger));
    } else {
        const std::string parentLine = trigger.substr(from + 6);
        const bool relatedEnd = parentLine.rfind("DTEND", 0) == 0;
        trial.event = std::make_unique<iCal::CICalendarVEvent>(0);
        if (relatedEnd) {
            QmsyTest::readInto(*trial.event,
                               {"UID:e", "DTSTART:20240101T000000Z", parentLine.c_str()});
        } else {
            QmsyTest::readInto(*trial.event, {"UID:e", parentLine.c_str()});
        }
        CICalendarDuration offset;
        offset.parse(trigger.substr(0, from));
        trial.alarm->setTriggerRelative(offset, !relatedEnd);
        EXPECT_TRUE(trial.event->addSubComponent(trial.own)) << trigger;
    }
    CICalendarDuration every;
    every.parse(interval);
    trial.alarm->setRepeats(repeats, every);
    return trial;
}

// The status, done count and next trigger of each form of trigger at the edges of the rule,
// worked out by hand from the alarm's contract: the repeats due are those at or before now (a
// date compares by its day), the latest due one is offered unless it went off or lies more than
// a day (86,400 seconds) before now, else the one after it, or the alarm completes when none is
// left. Now is 2024-03-15 12:00 UTC unless a row says otherwise.
TEST(CICalendarVAlarmTest, NextTriggerOfEachFormAtTheEdges) {
    const AlarmZones zones;
    const int PENDING = CICalendarVAlarm::PENDING;
    const int COMPLETED = CICalendarVAlarm::COMPLETED;
    const char* const N = "20240315T120000Z";
    const struct {
        const char* trigger;  // see alarmOnTrial
        const char* now;      // UTC
        int repeats;
        const char* interval;
        const char* last;  // the trigger that went off, "" for none
        int status;
        int done;
        const char* next;  // "" for a completed alarm, whose next trigger is not read
        const char* why;
    } cases[] = {
        // In UTC, without repeats: a trigger up to a day late still goes off.
        {"20240315T113500Z", N, 0, "PT10M", "", PENDING, 0, "20240315T113500Z", "25 min late"},
        {"20240315T113500Z", N, 0, "PT10M", "20240315T113500Z", COMPLETED, 0, "", "gone off"},
        {"20240315T123000Z", N, 0, "PT10M", "", PENDING, 0, "20240315T123000Z", "to come"},
        {"20240314T120000Z", N, 0, "PT10M", "", PENDING, 0, "20240314T120000Z", "a day late"},
        {"20240314T115959Z", N, 0, "PT10M", "", COMPLETED, 0, "", "a day and a second late"},
        // With repeats at 11:45, 11:55 and 12:05.
        {"20240315T113500Z", N, 3, "PT10M", "", PENDING, 2, "20240315T115500Z",
         "two repeats due: the latest"},
        {"20240315T113500Z", N, 3, "PT10M", "20240315T115500Z", PENDING, 3, "20240315T120500Z",
         "the latest due gone off: the one to come"},
        {"20240315T113500Z", N, 3, "PT10M", "20240315T113500Z", PENDING, 2, "20240315T115500Z",
         "the trigger gone off, two repeats due since"},
        {"20240315T115500Z", N, 2, "PT10M", "20240315T115500Z", PENDING, 1, "20240315T120500Z",
         "the trigger gone off, no repeat due: the first repeat"},
        {"20240315T114500Z", N, 2, "PT10M", "20240315T115500Z", PENDING, 2, "20240315T120500Z",
         "the first repeat gone off: the second"},
        {"20240315T114000Z", N, 2, "PT10M", "", PENDING, 2, "20240315T120000Z",
         "the last repeat due exactly now"},
        {"20240315T114001Z", N, 2, "PT10M", "", PENDING, 1, "20240315T115001Z",
         "a repeat a second after now is not due"},
        {"20240314T110000Z", N, 2, "PT1H", "20240314T130000Z", COMPLETED, 2, "",
         "the last repeat gone off"},
        {"20240313T120000Z", N, 2, "PT1H", "", COMPLETED, 2, "",
         "every repeat past, the last two days ago"},
        {"20240314T100000Z", N, 2, "PT1H", "", PENDING, 2, "20240314T120000Z",
         "the last repeat a day late"},
        {"20240314T095959Z", N, 2, "PT1H", "", COMPLETED, 2, "",
         "the last repeat a day and a second late"},
        {"20240312T000000Z", N, 2, "P2D", "", PENDING, 2, "20240316T000000Z",
         "the repeat due (the 14th) more than a day late: the one after"},
        {"20240315T113460Z", N, 3, "PT10M", "", PENDING, 2, "20240315T115500Z",
         "fields out of range as read: 11:34:60 is 11:35"},
        // An interval of zero or less puts every repeat at or before the trigger: all are due
        // once the first is, and the last of them is the one offered. With a negative interval
        // that one lies before the trigger itself, as the repeats do.
        {"20240315T113500Z", N, 3, "PT0S", "", PENDING, 3, "20240315T113500Z",
         "zero interval: every repeat due with the trigger"},
        {"20240315T113500Z", N, 3, "PT0S", "20240315T113500Z", COMPLETED, 3, "",
         "zero interval, the trigger gone off: its repeats with it"},
        {"20240315T123000Z", N, 3, "PT0S", "", PENDING, 0, "20240315T123000Z",
         "zero interval, to come"},
        {"20240315T120500Z", N, 2, "-PT10M", "", PENDING, 2, "20240315T114500Z",
         "negative: the first repeat (11:55) due, so the second (11:45)"},
        {"20240315T113500Z", N, 2, "-P1D", "", COMPLETED, 2, "",
         "negative: the last repeat two days back"},
        // Floating: read as UTC against now.
        {"20240315T113500", N, 3, "PT10M", "", PENDING, 2, "20240315T115500", "floating"},
        {"20240314T115959", N, 0, "PT10M", "", COMPLETED, 0, "", "floating, a day and a second"},
        // A date: due from its day on, late from the start of its day. With repeats under a day
        // it is taken as the start of its day (otherwise the interval would keep the date); a
        // longer interval moves it by whole days.
        {"20240315", N, 0, "PT1H", "", PENDING, 0, "20240315", "today, no repeats: a date"},
        {"20240316", N, 0, "PT1H", "", PENDING, 0, "20240316", "tomorrow"},
        {"20240314", "20240315T000000Z", 0, "PT1H", "", PENDING, 0, "20240314",
         "yesterday, a day since its start"},
        {"20240314", N, 0, "PT1H", "", COMPLETED, 0, "", "yesterday, 36 hours since its start"},
        {"20240315", N, 20, "PT1H", "", PENDING, 12, "20240315T120000",
         "hourly from 00:00: 01:00 to 12:00 due"},
        {"20240315", N, 20, "PT1H", "20240315T120000", PENDING, 13, "20240315T130000",
         "hourly, 12:00 gone off"},
        {"20240315", N, 1, "PT1H", "", PENDING, 1, "20240315T010000",
         "a single hourly repeat: 01:00"},
        {"20240315", N, 2, "PT23H59M59S", "", PENDING, 0, "20240315T000000",
         "an interval a second under a day: the start of the day"},
        {"20240315", N, 2, "PT23H59M59S", "20240315", PENDING, 1, "20240315T235959",
         "the date gone off: the first repeat, 23:59:59"},
        {"20240313", N, 5, "P1D", "", PENDING, 2, "20240315", "daily: the 14th and 15th due"},
        {"20240311", N, 4, "P1DT12H", "", PENDING, 4, "20240315",
         "a day and a half moves a date by one day: the 12th to the 15th"},
        {"20240315", N, 3, "PT0S", "", PENDING, 3, "20240315", "zero interval"},
        {"20240315", N, 3, "PT0S", "20240315", COMPLETED, 3, "", "zero interval, gone off"},
        {"20240315", N, 2, "-P1D", "", COMPLETED, 2, "", "negative: the 13th, two days back"},
        {"20240315", N, 1000000, "PT1S", "", PENDING, 43200, "20240315T120000",
         "a repeat a second: 43,200 by noon"},
        // Tokyo, +09:00: 20:35 there is 11:35 UTC.
        {"20240315T203500;TZID=Asia/Tokyo", N, 3, "PT10M", "", PENDING, 2,
         "20240315T205500;TZID=Asia/Tokyo", "Tokyo"},
        {"20240315T205500;TZID=Asia/Tokyo", N, 2, "PT10M", "20240315T115500Z", PENDING, 1,
         "20240315T210500;TZID=Asia/Tokyo", "Tokyo, gone off as recorded in UTC"},
        {"20240314T210000;TZID=Asia/Tokyo", N, 0, "PT10M", "", PENDING, 0,
         "20240314T210000;TZID=Asia/Tokyo", "Tokyo, a day late"},
        {"20240314T205959;TZID=Asia/Tokyo", N, 0, "PT10M", "", COMPLETED, 0, "",
         "Tokyo, a day and a second late"},
        // A Tokyo date at 05:00 of the 16th in Tokyo: its start is 15:00 UTC the day before.
        {"20240316;TZID=Asia/Tokyo", "20240315T200000Z", 10, "PT1H", "", PENDING, 5,
         "20240316T050000;TZID=Asia/Tokyo", "a Tokyo date, hourly: 01:00 to 05:00 due"},
        // The 16th is due whether its day is taken in Tokyo (5 hours late) or in UTC (not due,
        // and the 15th, 29 hours late, moves on to it).
        {"20240315;TZID=Asia/Tokyo", "20240315T200000Z", 2, "P1D", "", PENDING, 1,
         "20240316;TZID=Asia/Tokyo", "a Tokyo date, daily"},
        // Across the rise of July 1.
        {"20240630T100000;TZID=Europe/Rising", "20240630T120000Z", 3, "PT1H", "", PENDING, 3,
         "20240630T130000;TZID=Europe/Rising", "+01:00: 13:00 there is now"},
        {"20240630T200000;TZID=Europe/Rising", "20240701T013000Z", 10, "PT1H", "", PENDING, 7,
         "20240701T030000;TZID=Europe/Rising",
         "21:00 to 03:00 due: 00:00 is 22:00 UTC, 03:00 is 01:00 UTC"},
        {"20240101T000000;TZID=Europe/Rising", "20240701T013000Z", 2147483647, "PT1H", "", PENDING,
         4371, "20240701T030000;TZID=Europe/Rising",
         "hourly from New Year: 182 days and 3 hours due"},
        // 23:00 to 23:50 on June 30 are the same instants as 00:00 to 00:50 on July 1 (22:00 to
        // 22:50 UTC). At 22:25 UTC, adding 10 minutes at a time reaches 23:20 (22:20 UTC) and
        // 23:30 comes after now: two repeats, as many as 25 minutes hold since the trigger. At
        // 22:55 UTC every repeat to 00:50 (22:50 UTC) is due, and 01:00 (23:00 UTC) is not.
        {"20240630T230000;TZID=Europe/Rising", "20240630T222500Z", 10, "PT10M", "", PENDING, 2,
         "20240630T232000;TZID=Europe/Rising", "within the hour of the rise"},
        {"20240630T230000;TZID=Europe/Rising", "20240630T225500Z", 20, "PT10M", "", PENDING, 11,
         "20240701T005000;TZID=Europe/Rising", "through the hour of the rise"},
        // 00:20 (22:20 UTC) is due, and so, once it is, are 00:10 to 23:50 the day before,
        // though 23:50 and 23:40 (22:50 and 22:40 UTC) come after now.
        {"20240701T003000;TZID=Europe/Rising", "20240630T222500Z", 5, "-PT10M", "", PENDING, 5,
         "20240630T234000;TZID=Europe/Rising", "a negative interval across the rise"},
        // Across the fall of July 1.
        {"20240630T200000;TZID=Europe/Falling", "20240701T013000Z", 10, "PT1H", "", PENDING, 6,
         "20240701T020000;TZID=Europe/Falling",
         "21:00 to 02:00 due: 00:00 is 23:00 UTC, 02:00 is 01:00 UTC"},
        {"20240101T000000;TZID=Europe/Falling", "20240701T013000Z", 2147483647, "PT1H", "", PENDING,
         4370, "20240701T020000;TZID=Europe/Falling",
         "hourly from New Year: 182 days and 2 hours due"},
        {"20240701T010000;TZID=Europe/Falling", "20240630T233000Z", 3, "-PT1H", "", PENDING, 3,
         "20240630T220000;TZID=Europe/Falling",
         "a negative interval across the fall: 00:00 (23:00 UTC) due, so 22:00"},
        // Relative to an event's end at 11:50: 11:35.
        {"-PT15M from DTEND:20240315T115000Z", N, 3, "PT10M", "", PENDING, 2, "20240315T115500Z",
         "before an event's end"},
        {"-PT15M from DTEND:20240315T115000Z", N, 3, "PT10M", "20240315T115500Z", PENDING, 3,
         "20240315T120500Z", "before an event's end, the latest due gone off"},
        // Relative to an all-day event's start: a date, 15 minutes back from the 16th being the
        // 15th.
        {"-PT15M from DTSTART;VALUE=DATE:20240316", N, 0, "PT1H", "", PENDING, 0, "20240315",
         "before an all-day event"},
        {"-PT15M from DTSTART;VALUE=DATE:20240316", N, 20, "PT1H", "", PENDING, 12,
         "20240315T120000", "before an all-day event, hourly from 00:00"},
        {"-PT15M from DTSTART;VALUE=DATE:20240316", N, 2, "P1D", "20240315", PENDING, 1, "20240316",
         "before an all-day event, daily, the 15th gone off"},
        // Large counts: 720 minutes since midnight; 8,840 days from 2000-01-01 to 2024-03-15.
        {"20240315T000000Z", N, 2147483647, "PT1M", "", PENDING, 720, "20240315T120000Z",
         "a repeat a minute"},
        {"20000101T120000Z", N, 2147483647, "P1D", "", PENDING, 8840, "20240315T120000Z",
         "a repeat a day"},
        {"20000101T120000Z", N, 8840, "P1D", "20240315T120000Z", COMPLETED, 8840, "",
         "a repeat a day, the last gone off"},
        {"20000101T120000Z", N, 8839, "P1D", "", PENDING, 8839, "20240314T120000Z",
         "a repeat a day, the last a day late"},
        {"20000101T210000;TZID=Asia/Tokyo", N, 2147483647, "P1D", "", PENDING, 8840,
         "20240315T210000;TZID=Asia/Tokyo", "a repeat a day in Tokyo"},
    };
    for (const auto& c : cases) {
        const FixedClock clock(c.now);
        const AlarmOnTrial trial = alarmOnTrial(c.trigger, c.repeats, c.interval, c.last);
        CICalendarVAlarm& alarm = *trial.alarm;
        alarm.computeNextTrigger();
        EXPECT_EQ(c.status, alarm.getStatus()) << c.why << " (" << c.trigger << ")";
        EXPECT_EQ(c.done, alarm.getDoneCount()) << c.why << " (" << c.trigger << ")";
        if (c.status == PENDING) {
            EXPECT_EQ(c.next, notationOf(alarm.getNextTrigger()))
                << c.why << " (" << c.trigger << ")";
        }
    }
}

// setRepeats takes a negative count as it is, while REPEAT in the calendar text reads as 0 when
// negative; a calendar user means the same by either: no repeats. So such an alarm behaves as one
// without repeats: it completes once its trigger went off or lies more than a day past, with no
// repeat done, and never offers a repeat.
TEST(CICalendarVAlarmTest, ANegativeRepeatCountIsNoRepeat) {
    const FixedClock clock("20240315T120000Z");
    const struct {
        const char* trigger;
        const char* last;  // the trigger that went off, "" for none
        int status;
        const char* next;  // "" for a completed alarm, whose next trigger is not read
        const char* why;
    } cases[] = {
        {"20240315T113500Z", "", CICalendarVAlarm::PENDING, "20240315T113500Z",
         "25 minutes late: goes off"},
        {"20240315T113500Z", "20240315T113500Z", CICalendarVAlarm::COMPLETED, "", "gone off"},
        {"20240313T120000Z", "", CICalendarVAlarm::COMPLETED, "", "two days past"},
    };
    for (const auto& c : cases) {
        for (const int repeats : {-2, -2147483647 - 1}) {
            const AlarmOnTrial trial = alarmOnTrial(c.trigger, repeats, "PT10M", c.last);
            CICalendarVAlarm& alarm = *trial.alarm;
            alarm.computeNextTrigger();
            EXPECT_EQ(c.status, alarm.getStatus()) << c.why << ", repeats " << repeats;
            EXPECT_EQ(0, alarm.getDoneCount()) << c.why << ", repeats " << repeats;
            if (c.status == CICalendarVAlarm::PENDING) {
                EXPECT_EQ(c.next, notationOf(alarm.getNextTrigger()))
                    << c.why << ", repeats " << repeats;
            }
        }
    }
}

// What holds whatever the rule, for every form of trigger, interval and count, as now moves on
// from an hour before the trigger to 200 days after it: the status is pending or completed; the
// done count lies within 0 and the count, and is the count once completed; an interval of 0 or
// less has none or every repeat done; a pending alarm offers a trigger at most a day before now,
// not before the one that went off, and the latest that is due (the repeat after it, if any is
// left, comes after now); and moving now on never takes back a repeat done or a completion.
TEST(CICalendarVAlarmTest, NextTriggerKeepsItsPromisesAsTimeGoesOn) {
    const AlarmZones zones;
    const struct {
        const char* trigger;  // see alarmOnTrial
        const char* value;    // the trigger's value
        const char* instant;  // the start of the trigger (of its day, for a date) in UTC
    } forms[] = {
        {"20240315T113500Z", "20240315T113500Z", "20240315T113500Z"},
        {"20240315T113500", "20240315T113500", "20240315T113500Z"},
        {"20240315", "20240315", "20240315T000000Z"},
        {"20240315T203500;TZID=Asia/Tokyo", "20240315T203500;TZID=Asia/Tokyo", "20240315T113500Z"},
        {"20240316;TZID=Asia/Tokyo", "20240316;TZID=Asia/Tokyo", "20240315T150000Z"},
        {"20240630T223000;TZID=Europe/Rising", "20240630T223000;TZID=Europe/Rising",
         "20240630T213000Z"},
        {"20240630T223000;TZID=Europe/Falling", "20240630T223000;TZID=Europe/Falling",
         "20240630T203000Z"},
        {"-PT15M from DTEND:20240315T115000Z", "20240315T113500Z", "20240315T113500Z"},
        {"-PT15M from DTSTART;VALUE=DATE:20240316", "20240315", "20240315T000000Z"},
    };
    const int64_t fromTrigger[] = {-3600, -1,    0,     1,     599,    600,    3600,    5400,
                                   43200, 86399, 86400, 86401, 172800, 604800, 17280000};
    const char* const intervals[] = {"PT1S", "PT10M", "PT1H", "PT23H59M59S",
                                     "P1D",  "PT25H", "PT0S", "-PT10M"};
    const int repeatCounts[] = {0, 1, 7, 150};
    enum Last { NONE, THE_TRIGGER, THE_FIRST_REPEAT };

    int checked = 0;
    int completed = 0;
    int manyDone = 0;
    for (const auto& form : forms) {
        for (const char* interval : intervals) {
            CICalendarDuration every;
            every.parse(interval);
            const int64_t span = every.getTotalSeconds();
            for (const int repeats : repeatCounts) {
                for (const Last last : {NONE, THE_TRIGGER, THE_FIRST_REPEAT}) {
                    const CICalendarDateTime value = dateTimeOf(form.value);
                    const std::string wentOff = last == NONE          ? ""
                                                : last == THE_TRIGGER ? form.value
                                                                      : notationOf(value + every);
                    int doneBefore = 0;
                    bool completedBefore = false;
                    for (const int64_t offset : fromTrigger) {
                        const FixedClock clock(
                            static_cast<std::time_t>(at(form.instant).getPosixSeconds() + offset));
                        const CICalendarDateTime now = iCal::CICalendarClock::nowUtc();
                        if ((last == THE_FIRST_REPEAT && repeats == 0) ||
                            (!wentOff.empty() && dateTimeOf(wentOff).compare(now) > 0)) {
                            continue;  // no such repeat, or it cannot have gone off yet
                        }
                        const AlarmOnTrial trial =
                            alarmOnTrial(form.trigger, repeats, interval, wentOff);
                        CICalendarVAlarm& alarm = *trial.alarm;
                        alarm.computeNextTrigger();
                        ++checked;
                        const int status = alarm.getStatus();
                        const int done = alarm.getDoneCount();
                        const CICalendarDateTime& next = alarm.getNextTrigger();
                        std::ostringstream where;
                        where << form.trigger << ", now " << now.toText() << ", every " << interval
                              << ", repeats " << repeats << ", last '" << wentOff << "': " << status
                              << "/" << done << "/" << notationOf(next);
                        completed += status == CICalendarVAlarm::COMPLETED ? 1 : 0;
                        manyDone += done > 2 ? 1 : 0;

                        ASSERT_TRUE(status == CICalendarVAlarm::PENDING ||
                                    status == CICalendarVAlarm::COMPLETED)
                            << where.str();
                        ASSERT_GE(done, 0) << where.str();
                        ASSERT_LE(done, repeats) << where.str();
                        if (span <= 0) {
                            ASSERT_TRUE(done == 0 || done == repeats) << where.str();
                        }
                        if (status == CICalendarVAlarm::COMPLETED) {
                            ASSERT_EQ(repeats, done) << where.str();
                        } else {
                            ASSERT_LE((now - next).getTotalSeconds(), 86400) << where.str();
                            if (span > 0 && !wentOff.empty()) {
                                ASSERT_GE(next.compare(dateTimeOf(wentOff)), 0) << where.str();
                            }
                            if (span > 0 && done < repeats) {
                                ASSERT_GT((next + every).compare(now), 0) << where.str();
                            }
                        }
                        ASSERT_GE(done, doneBefore) << where.str();
                        ASSERT_FALSE(completedBefore && status != CICalendarVAlarm::COMPLETED)
                            << where.str();
                        doneBefore = done;
                        completedBefore = status == CICalendarVAlarm::COMPLETED;
                    }
                }
            }
        }
    }
    // The sweep reaches both ends: alarms completed, and many repeats done.
    EXPECT_GT(completed, checked / 10);
    EXPECT_GT(manyDone, checked / 10);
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
