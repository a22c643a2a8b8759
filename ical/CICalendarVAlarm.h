// The VALARM component with its action objects and its trigger arithmetic.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ical/CICalendarComponent.h"
#include "runtime/CICalendarDateTime.h"
#include "runtime/CICalendarDuration.h"

namespace iCal {

// An alarm of the event or to-do that holds it (its parent). Mirrors ACTION,
// TRIGGER, REPEAT with DURATION, and the model's private speak text, last trigger
// and status properties in fields; the properties of each action kind belong to an
// action object. Works out when the alarm next goes off, "now" coming from
// CICalendarClock. Action words and property texts compare exactly, case included.
class CICalendarVAlarm : public CICalendarComponent {
  public:
    // Action kinds.
    static constexpr int AUDIO = 0;
    static constexpr int DISPLAY = 1;
    static constexpr int EMAIL = 2;
    static constexpr int PROCEDURE = 3;
    static constexpr int UNKNOWN = 4;

    // Alarm states.
    static constexpr int PENDING = 0;
    static constexpr int COMPLETED = 1;
    static constexpr int DISABLED = 2;

    static const char* const SPEAK_TEXT;
    static const char* const LAST_TRIGGER;
    static const char* const ALARM_STATUS;

    // The properties of one action kind, mirrored in fields.
    class CICalendarVAlarmAction {
      public:
        explicit CICalendarVAlarmAction(int kind) : kind_(kind) {}
        virtual ~CICalendarVAlarmAction();
        virtual std::unique_ptr<CICalendarVAlarmAction> clone() const = 0;
        // Fields from the alarm's properties; a missing one leaves its field.
        virtual void loadFromAlarm(CICalendarVAlarm& alarm) = 0;
        // Replaces the alarm's properties of this action by the fields (empty
        // texts included).
        virtual void addToAlarm(CICalendarVAlarm& alarm) = 0;
        // Removes every property of the names this action owns.
        virtual void removeFromAlarm(CICalendarVAlarm& alarm) = 0;
        int getKind() const { return kind_; }

      private:
        int kind_;
    };

    // AUDIO: the text to speak (X-QUENTARA-SPEAK-TEXT); ATTACH stays a plain property.
    class CICalendarVAlarmAudio : public CICalendarVAlarmAction {
      public:
        CICalendarVAlarmAudio() : CICalendarVAlarmAction(AUDIO) {}
        std::unique_ptr<CICalendarVAlarmAction> clone() const override;
        void loadFromAlarm(CICalendarVAlarm& alarm) override;
        void addToAlarm(CICalendarVAlarm& alarm) override;
        void removeFromAlarm(CICalendarVAlarm& alarm) override;
        std::string speakText;
    };

    // DISPLAY: DESCRIPTION.
    class CICalendarVAlarmDisplay : public CICalendarVAlarmAction {
      public:
        CICalendarVAlarmDisplay() : CICalendarVAlarmAction(DISPLAY) {}
        std::unique_ptr<CICalendarVAlarmAction> clone() const override;
        void loadFromAlarm(CICalendarVAlarm& alarm) override;
        void addToAlarm(CICalendarVAlarm& alarm) override;
        void removeFromAlarm(CICalendarVAlarm& alarm) override;
        std::string description;
    };

    // EMAIL: DESCRIPTION, SUMMARY and the calendar addresses of the ATTENDEEs.
    class CICalendarVAlarmEmail : public CICalendarVAlarmAction {
      public:
        CICalendarVAlarmEmail() : CICalendarVAlarmAction(EMAIL) {}
        std::unique_ptr<CICalendarVAlarmAction> clone() const override;
        void loadFromAlarm(CICalendarVAlarm& alarm) override;
        void addToAlarm(CICalendarVAlarm& alarm) override;
        void removeFromAlarm(CICalendarVAlarm& alarm) override;
        std::string description;
        std::string summary;
        std::vector<std::string> attendees;
    };

    // PROCEDURE and every other action: owns no property.
    class CICalendarVAlarmUnknown : public CICalendarVAlarmAction {
      public:
        CICalendarVAlarmUnknown() : CICalendarVAlarmAction(UNKNOWN) {}
        std::unique_ptr<CICalendarVAlarmAction> clone() const override;
        void loadFromAlarm(CICalendarVAlarm& alarm) override;
        void addToAlarm(CICalendarVAlarm& alarm) override;
        void removeFromAlarm(CICalendarVAlarm& alarm) override;
    };

    // A DISPLAY alarm with an empty description, triggered one hour after the
    // parent's start, without repeats (interval 5 minutes), pending.
    explicit CICalendarVAlarm(unsigned long calendarRef);
    // Copies every field but the next-trigger-current flag; the action is cloned.
    CICalendarVAlarm(const CICalendarVAlarm& other);
    ~CICalendarVAlarm() override;

    // A new alarm of the calendar, owned by the caller.
    static std::unique_ptr<CICalendarComponent> create(const unsigned long& calendarRef);

    // The component's fields, then ACTION (with a new action object read from the
    // properties), TRIGGER, REPEAT (a negative count reads as 0), DURATION, the
    // status and the last trigger; missing properties leave their fields.
    void finalise() override;
    std::unique_ptr<CICalendarComponent> clone() const override;
    int getType() const override;
    const std::string& getBeginDelimiter() const override;
    const std::string& getEndDelimiter() const override;
    const std::string& getMimeComponentName() const override;
    // Only marks the next trigger as to be worked out again: an alarm's change
    // touches neither SEQUENCE, LAST-MODIFIED, the dirty flag nor the calendar.
    void changed() override;

    // Replaces ACTION and the old action's properties: "AUDIO", "DISPLAY", "EMAIL"
    // for 0 to 2, "PROCEDURE" for any other kind, then `action`'s properties. Takes
    // ownership of `action`; a null action becomes one that owns no property.
    void setAction(int kind, std::unique_ptr<CICalendarVAlarmAction> action);
    // TRIGGER as a date-time.
    void setTriggerAbsolute(const CICalendarDateTime& trigger);
    // TRIGGER as a duration with RELATED=START or RELATED=END.
    void setTriggerRelative(const CICalendarDuration& offset, bool relatedStart);
    // REPEAT and DURATION, written only for a count above 0; a negative count is none.
    void setRepeats(int count, const CICalendarDuration& interval);
    // X-QUENTARA-ALARM-STATUS: "PENDING", "COMPLETED", "DISABLED", empty otherwise.
    void setStatus(int status);

    // The first trigger: the absolute one, or the parent's start (or end) plus the
    // offset. With a relative trigger and no event or to-do parent, `trigger`
    // is left as it was.
    void getTriggerTime(CICalendarDateTime& trigger) const;
    // Brings the repeats done, the next trigger and the status up to now: the last
    // repeat that is due counts; a trigger that has gone off or lies more than a
    // day past moves on to the next repeat or completes the alarm. Nothing once
    // the alarm is COMPLETED; no property is written. The repeats due are counted by
    // arithmetic, at a cost that does not grow with REPEAT. A date trigger with
    // repeats whose interval is shorter than a day is taken as the start of its day
    // (such an interval added to a date keeps the date); an interval of 0 or less
    // has every repeat due once the first is.
    void computeNextTrigger();
    // Records that `trigger` went off (X-QUENTARA-LAST-TRIGGER holds it). With a
    // repeat left and an interval above 0, `trigger` receives the next trigger (the
    // next trigger before, moved on by the interval, a date as computeNextTrigger
    // takes it) and the alarm stays pending (true); otherwise (no repeat left, or an
    // interval of 0 or less, whose repeats all go off with the trigger) it becomes
    // COMPLETED with every repeat done (false), as computeNextTrigger counts them.
    // The status is written too.
    bool markTriggered(CICalendarDateTime& trigger);

    int getActionKind() const { return actionKind_; }
    const CICalendarVAlarmAction& getAction() const { return *action_; }
    CICalendarVAlarmAction& getAction() { return *action_; }
    bool isTriggerAbsolute() const { return triggerIsAbsolute_; }
    const CICalendarDateTime& getTriggerAbsolute() const { return triggerTime_; }
    const CICalendarDuration& getTriggerOffset() const { return triggerOffset_; }
    bool isTriggerRelatedStart() const { return triggerRelatedStart_; }
    int getRepeatCount() const { return repeatCount_; }
    const CICalendarDuration& getRepeatInterval() const { return repeatInterval_; }
    bool isNextTriggerCurrent() const { return nextTriggerCurrent_; }
    int getStatus() const { return alarmStatus_; }
    const CICalendarDateTime& getLastTrigger() const { return lastTrigger_; }
    const CICalendarDateTime& getNextTrigger() const { return nextTrigger_; }
    int getDoneCount() const { return doneCount_; }

  private:
    // A new action object of `actionKind_`, read from the properties.
    void createAction();

    int actionKind_;
    std::unique_ptr<CICalendarVAlarmAction> action_;
    bool triggerIsAbsolute_;
    CICalendarDateTime triggerTime_;
    CICalendarDuration triggerOffset_;
    bool triggerRelatedStart_;
    int repeatCount_;
    CICalendarDuration repeatInterval_;
    bool nextTriggerCurrent_;
    int alarmStatus_;
    CICalendarDateTime lastTrigger_;
    CICalendarDateTime nextTrigger_;
    int doneCount_;
};

}  // namespace iCal
