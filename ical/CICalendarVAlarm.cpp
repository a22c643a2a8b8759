#include "ical/CICalendarVAlarm.h"

#include "ical/CICalendarCalAddressValue.h"
#include "ical/CICalendarClock.h"
#include "ical/CICalendarComponentRecur.h"
#include "ical/detail/PropertyNames.h"

namespace iCal {

const char* const CICalendarVAlarm::SPEAK_TEXT = "X-QUENTARA-SPEAK-TEXT";
const char* const CICalendarVAlarm::LAST_TRIGGER = "X-QUENTARA-LAST-TRIGGER";
const char* const CICalendarVAlarm::ALARM_STATUS = "X-QUENTARA-ALARM-STATUS";

namespace {

using detail::ACTION;
using detail::ATTENDEE;
using detail::DESCRIPTION;
using detail::DURATION;
using detail::REPEAT;
using detail::SUMMARY;
using detail::TRIGGER;

const char* const RELATED = "RELATED";
const char* const RELATED_START = "START";
const char* const RELATED_END = "END";

constexpr int64_t ONE_HOUR = 3600;
constexpr int64_t FIVE_MINUTES = 300;
// How long after its time a trigger still goes off.
constexpr int64_t LATE_LIMIT = 86400;

// ACTION words of the kinds 0 to 3, in kind order.
const char* const ACTION_WORDS[] = {"AUDIO", "DISPLAY", "EMAIL", "PROCEDURE"};
// Status words of the states 0 to 2, in state order.
const char* const STATUS_WORDS[] = {"PENDING", "COMPLETED", "DISABLED"};

CICalendarDuration seconds(int64_t total) {
    CICalendarDuration duration;
    duration.setTotalSeconds(total);
    return duration;
}

CICalendarProperty textProperty(const char* name, const std::string& text) {
    return CICalendarProperty(name, text, CICalendarValue::TEXT);
}

}  // namespace

CICalendarVAlarm::CICalendarVAlarmAction::~CICalendarVAlarmAction() = default;

std::unique_ptr<CICalendarVAlarm::CICalendarVAlarmAction>
CICalendarVAlarm::CICalendarVAlarmAudio::clone() const {
    return std::make_unique<CICalendarVAlarmAudio>(*this);
}

void CICalendarVAlarm::CICalendarVAlarmAudio::loadFromAlarm(CICalendarVAlarm& alarm) {
    alarm.loadText(SPEAK_TEXT, speakText);
}

void CICalendarVAlarm::CICalendarVAlarmAudio::addToAlarm(CICalendarVAlarm& alarm) {
    removeFromAlarm(alarm);
    alarm.addProperty(textProperty(SPEAK_TEXT, speakText));
}

void CICalendarVAlarm::CICalendarVAlarmAudio::removeFromAlarm(CICalendarVAlarm& alarm) {
    alarm.removeProperties(SPEAK_TEXT);
}

std::unique_ptr<CICalendarVAlarm::CICalendarVAlarmAction>
CICalendarVAlarm::CICalendarVAlarmDisplay::clone() const {
    return std::make_unique<CICalendarVAlarmDisplay>(*this);
}

void CICalendarVAlarm::CICalendarVAlarmDisplay::loadFromAlarm(CICalendarVAlarm& alarm) {
    alarm.loadText(DESCRIPTION, description);
}

void CICalendarVAlarm::CICalendarVAlarmDisplay::addToAlarm(CICalendarVAlarm& alarm) {
    removeFromAlarm(alarm);
    alarm.addProperty(textProperty(DESCRIPTION, description));
}

void CICalendarVAlarm::CICalendarVAlarmDisplay::removeFromAlarm(CICalendarVAlarm& alarm) {
    alarm.removeProperties(DESCRIPTION);
}

std::unique_ptr<CICalendarVAlarm::CICalendarVAlarmAction>
CICalendarVAlarm::CICalendarVAlarmEmail::clone() const {
    return std::make_unique<CICalendarVAlarmEmail>(*this);
}

void CICalendarVAlarm::CICalendarVAlarmEmail::loadFromAlarm(CICalendarVAlarm& alarm) {
    alarm.loadText(DESCRIPTION, description);
    alarm.loadText(SUMMARY, summary);
    attendees.clear();
    const auto range = alarm.getProperties().equal_range(ATTENDEE);
    for (auto it = range.first; it != range.second; ++it) {
        if (const CICalendarCalAddressValue* address = it->second.getCalAddressValue()) {
            attendees.push_back(address->text);
        }
    }
}

void CICalendarVAlarm::CICalendarVAlarmEmail::addToAlarm(CICalendarVAlarm& alarm) {
    removeFromAlarm(alarm);
    alarm.addProperty(textProperty(DESCRIPTION, description));
    alarm.addProperty(textProperty(SUMMARY, summary));
    for (const std::string& attendee : attendees) {
        alarm.addProperty(CICalendarProperty(ATTENDEE, attendee, CICalendarValue::CAL_ADDRESS));
    }
}

void CICalendarVAlarm::CICalendarVAlarmEmail::removeFromAlarm(CICalendarVAlarm& alarm) {
    alarm.removeProperties(DESCRIPTION);
    alarm.removeProperties(SUMMARY);
    alarm.removeProperties(ATTENDEE);
}

std::unique_ptr<CICalendarVAlarm::CICalendarVAlarmAction>
CICalendarVAlarm::CICalendarVAlarmUnknown::clone() const {
    return std::make_unique<CICalendarVAlarmUnknown>(*this);
}

void CICalendarVAlarm::CICalendarVAlarmUnknown::loadFromAlarm(CICalendarVAlarm& /*alarm*/) {}

void CICalendarVAlarm::CICalendarVAlarmUnknown::addToAlarm(CICalendarVAlarm& /*alarm*/) {}

void CICalendarVAlarm::CICalendarVAlarmUnknown::removeFromAlarm(CICalendarVAlarm& /*alarm*/) {}

CICalendarVAlarm::CICalendarVAlarm(unsigned long calendarRef)
    : CICalendarComponent(calendarRef),
      actionKind_(DISPLAY),
      action_(std::make_unique<CICalendarVAlarmDisplay>()),
      triggerIsAbsolute_(false),
      triggerOffset_(seconds(ONE_HOUR)),
      triggerRelatedStart_(true),
      repeatCount_(0),
      repeatInterval_(seconds(FIVE_MINUTES)),
      nextTriggerCurrent_(false),
      alarmStatus_(PENDING),
      doneCount_(0) {}

CICalendarVAlarm::CICalendarVAlarm(const CICalendarVAlarm& other)
    : CICalendarComponent(other),
      actionKind_(other.actionKind_),
      action_(other.action_->clone()),
      triggerIsAbsolute_(other.triggerIsAbsolute_),
      triggerTime_(other.triggerTime_),
      triggerOffset_(other.triggerOffset_),
      triggerRelatedStart_(other.triggerRelatedStart_),
      repeatCount_(other.repeatCount_),
      repeatInterval_(other.repeatInterval_),
      nextTriggerCurrent_(false),
      alarmStatus_(other.alarmStatus_),
      lastTrigger_(other.lastTrigger_),
      nextTrigger_(other.nextTrigger_),
      doneCount_(other.doneCount_) {}

CICalendarVAlarm::~CICalendarVAlarm() = default;

std::unique_ptr<CICalendarComponent> CICalendarVAlarm::create(const unsigned long& calendarRef) {
    return std::make_unique<CICalendarVAlarm>(calendarRef);
}

void CICalendarVAlarm::finalise() {
    CICalendarComponent::finalise();

    std::string action;
    if (loadText(ACTION, action)) {
        actionKind_ = UNKNOWN;
        for (int kind = AUDIO; kind <= PROCEDURE; ++kind) {
            if (action == ACTION_WORDS[kind]) {
                actionKind_ = kind;
            }
        }
        createAction();
    }

    if (hasProperty(TRIGGER)) {
        if (loadDateTime(TRIGGER, triggerTime_)) {
            triggerIsAbsolute_ = true;
        } else if (loadDuration(TRIGGER, triggerOffset_)) {
            triggerIsAbsolute_ = false;
            const CICalendarProperty& first = getProperties().lower_bound(TRIGGER)->second;
            if (!first.hasAttribute(RELATED)) {
                triggerRelatedStart_ = true;
            } else if (first.getAttributeValue(RELATED) == RELATED_START) {
                triggerRelatedStart_ = true;
            } else if (first.getAttributeValue(RELATED) == RELATED_END) {
                triggerRelatedStart_ = false;
            }
        }
    }

    if (loadInteger(REPEAT, repeatCount_, CICalendarValue::INTEGER) && repeatCount_ < 0) {
        repeatCount_ = 0;
    }
    loadDuration(DURATION, repeatInterval_);

    std::string status;
    if (loadText(ALARM_STATUS, status)) {
        alarmStatus_ = PENDING;
        for (int state = PENDING; state <= DISABLED; ++state) {
            if (status == STATUS_WORDS[state]) {
                alarmStatus_ = state;
            }
        }
    }
    loadDateTime(LAST_TRIGGER, lastTrigger_);
}

void CICalendarVAlarm::createAction() {
    switch (actionKind_) {
        case AUDIO:
            action_ = std::make_unique<CICalendarVAlarmAudio>();
            break;
        case DISPLAY:
            action_ = std::make_unique<CICalendarVAlarmDisplay>();
            break;
        case EMAIL:
            action_ = std::make_unique<CICalendarVAlarmEmail>();
            break;
        default:
            action_ = std::make_unique<CICalendarVAlarmUnknown>();
            break;
    }
    action_->loadFromAlarm(*this);
}

std::unique_ptr<CICalendarComponent> CICalendarVAlarm::clone() const {
    return std::make_unique<CICalendarVAlarm>(*this);
}

int CICalendarVAlarm::getType() const {
    return VALARM;
}

const std::string& CICalendarVAlarm::getBeginDelimiter() const {
    static const std::string text = "BEGIN:VALARM";
    return text;
}

const std::string& CICalendarVAlarm::getEndDelimiter() const {
    static const std::string text = "END:VALARM";
    return text;
}

const std::string& CICalendarVAlarm::getMimeComponentName() const {
    static const std::string text;
    return text;
}

void CICalendarVAlarm::changed() {
    nextTriggerCurrent_ = false;
}

void CICalendarVAlarm::setAction(int kind, std::unique_ptr<CICalendarVAlarmAction> action) {
    removeProperties(ACTION);
    action_->removeFromAlarm(*this);
    actionKind_ = kind;
    action_ = action ? std::move(action) : std::make_unique<CICalendarVAlarmUnknown>();
    addProperty(
        textProperty(ACTION, ACTION_WORDS[kind >= AUDIO && kind <= EMAIL ? kind : PROCEDURE]));
    action_->addToAlarm(*this);
}

void CICalendarVAlarm::setTriggerAbsolute(const CICalendarDateTime& trigger) {
    removeProperties(TRIGGER);
    triggerIsAbsolute_ = true;
    triggerTime_ = trigger;
    addProperty(CICalendarProperty(TRIGGER, trigger));
}

void CICalendarVAlarm::setTriggerRelative(const CICalendarDuration& offset, bool relatedStart) {
    removeProperties(TRIGGER);
    triggerIsAbsolute_ = false;
    triggerOffset_ = offset;
    triggerRelatedStart_ = relatedStart;
    CICalendarProperty property(TRIGGER, offset);
    property.addAttribute(CICalendarAttribute(RELATED, relatedStart ? RELATED_START : RELATED_END));
    addProperty(property);
}

void CICalendarVAlarm::setRepeats(int count, const CICalendarDuration& interval) {
    removeProperties(REPEAT);
    removeProperties(DURATION);
    repeatCount_ = count;
    repeatInterval_ = interval;
    if (count > 0) {
        addProperty(CICalendarProperty(REPEAT, count));
        addProperty(CICalendarProperty(DURATION, interval));
    }
}

void CICalendarVAlarm::setStatus(int status) {
    removeProperties(ALARM_STATUS);
    alarmStatus_ = status;
    addProperty(textProperty(ALARM_STATUS,
                             status >= PENDING && status <= DISABLED ? STATUS_WORDS[status] : ""));
}

void CICalendarVAlarm::getTriggerTime(CICalendarDateTime& trigger) const {
    if (triggerIsAbsolute_) {
        trigger = triggerTime_;
        return;
    }
    if (const auto* parent = dynamic_cast<const CICalendarComponentRecur*>(getParent())) {
        trigger = (triggerRelatedStart_ ? parent->getStart() : parent->getEnd()) + triggerOffset_;
    }
}

void CICalendarVAlarm::computeNextTrigger() {
    if (alarmStatus_ == COMPLETED) {
        return;
    }
    nextTriggerCurrent_ = true;
    const CICalendarDateTime now = CICalendarClock::nowUtc();
    doneCount_ = 0;

    CICalendarDateTime trigger;
    getTriggerTime(trigger);
    while (doneCount_ < repeatCount_) {
        const CICalendarDateTime candidate = trigger + repeatInterval_;
        if (candidate.compare(now) > 0) {
            break;
        }
        ++doneCount_;
        trigger = candidate;
    }

    if (trigger.compare(lastTrigger_) != 0) {
        if ((now - trigger).getTotalSeconds() <= LATE_LIMIT) {
            nextTrigger_ = trigger;
            return;
        }
    }
    if (doneCount_ == repeatCount_) {
        alarmStatus_ = COMPLETED;
        return;
    }
    trigger = trigger + repeatInterval_;
    ++doneCount_;
    nextTrigger_ = trigger;
}

bool CICalendarVAlarm::markTriggered(CICalendarDateTime& trigger) {
    removeProperties(LAST_TRIGGER);
    removeProperties(ALARM_STATUS);
    lastTrigger_ = trigger;
    if (doneCount_ < repeatCount_) {
        nextTrigger_ = nextTrigger_ + repeatInterval_;
        trigger = nextTrigger_;
        ++doneCount_;
        alarmStatus_ = PENDING;
    } else {
        alarmStatus_ = COMPLETED;
    }
    // The trigger that went off, which computeNextTrigger compares with later.
    addProperty(CICalendarProperty(LAST_TRIGGER, lastTrigger_));
    addProperty(textProperty(ALARM_STATUS, STATUS_WORDS[alarmStatus_]));
    return alarmStatus_ == PENDING;
}

}  // namespace iCal
