#include "ical/CICalendarVAlarm.h"

#include <algorithm>

#include "ical/CICalendarCalAddressValue.h"
#include "ical/CICalendarClock.h"
#include "ical/CICalendarComponentRecur.h"
#include "ical/detail/PropertyNames.h"
#include "runtime/CalendarTables.h"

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

// A span beyond which a repeat lies on the same side of now as the repeat it is counted from,
// and more than a day from now, whatever the two zones' offsets (32-bit seconds each) and the
// rounding of a date to its day: 200,000 days, about 550 years.
constexpr int64_t CLEAR_OF_NOW = 200000 * 86400LL;
// The most one addition moves a date-time, so that the day field holds the days it adds.
constexpr int64_t LONGEST_MOVE = (int64_t{1} << 30) * 86400;

// `from` moved by `span` seconds and normalized, in additions the day field holds (one addition
// of the whole span would wrap it beyond 2^31 days). A date only moves by whole days when `span`
// is whole days.
CICalendarDateTime movedBy(CICalendarDateTime from, int64_t span) {
    do {
        const int64_t part = std::clamp(span, -LONGEST_MOVE, LONGEST_MOVE);
        from = from + seconds(part);
        span -= part;
    } while (span != 0);
    return from;
}

// Where the repeats of an alarm are walked from. Adding an interval shorter than a day to a date
// keeps the date, so such repeats would never move: a date with repeats and an interval from 0
// to a day (both ends left out) is taken as the start of its day, from which the interval moves
// the repeats. Any other trigger stands as it is.
CICalendarDateTime walkStart(CICalendarDateTime trigger, int repeats,
                             const CICalendarDuration& interval) {
    const int64_t span = interval.getTotalSeconds();
    if (trigger.dateOnly && repeats > 0 && span > 0 && span < 86400) {
        trigger.dateOnly = false;
        trigger.hours = 0;
        trigger.minutes = 0;
        trigger.seconds = 0;
        trigger.normalize();
    }
    return trigger;
}

// The repeats of an alarm as adding the interval once per repeat gives them. The first
// addition is made as it stands (a date only keeps no time there); every later one moves the
// trigger by the same span (whole days for a date only: the interval's days, rounded down), so
// the k-th repeat is one move of k - 1 spans from the first, and counting the repeats that are
// due is a division.
class AlarmRepeats {
  public:
    AlarmRepeats(const CICalendarDateTime& trigger, const CICalendarDuration& interval)
        : trigger_(trigger),
          first_(movedBy(trigger, interval.getTotalSeconds())),
          span_(interval.getTotalSeconds()) {
        if (first_.dateOnly) {
            span_ = floorDiv(span_, 86400) * 86400;
        }
    }

    // The trigger after `k` repeats (0: the trigger itself). A repeat further back than
    // CLEAR_OF_NOW from the first repeat is taken at that distance: it is as surely more than a
    // day past. REQUIRES: 0 <= k; with a forward span, k no more than count's bound on it.
    CICalendarDateTime at(int64_t k) const {
        if (k == 0) {
            return trigger_;
        }
        if (span_ < 0 && k - 1 > CLEAR_OF_NOW / -span_) {
            return movedBy(first_, -CLEAR_OF_NOW);
        }
        return movedBy(first_, (k - 1) * span_);
    }

    // The repeats due at `now`, at most `limit`: those before the first repeat that compares
    // after now, as adding the interval once per repeat finds them. The time since the first
    // repeat divided by the span gives the count, or nearly (a date compares by its day, a named
    // zone's offset may differ between the first repeat and now); a search between bounds that no
    // offset can cross mends it, so the cost does not grow with `limit`. Where a zone's offset
    // rises by more than the span, a repeat just before the rise may compare after now while
    // those just after it do not; adding one interval at a time stops at that one, while the
    // count here is that of the repeats up to now after the rise.
    int count(int limit, const CICalendarDateTime& now) const {
        if (limit <= 0 || isAfter(1, now)) {
            return 0;
        }
        // Each repeat at or before the one it follows: all are due.
        if (span_ <= 0) {
            return limit;
        }
        const int64_t since = std::max<int64_t>(0, (now - first_).getTotalSeconds());
        // Past this one every repeat compares after now.
        const int64_t last = std::min<int64_t>(limit, 1 + (since + CLEAR_OF_NOW) / span_);
        const int64_t guess = std::min(last, 1 + since / span_);
        // Invariant: repeat `due` is due; none after `notAfter` (or `limit`) is.
        int64_t due = 1;
        int64_t notAfter = last;
        if (isAfter(guess, now)) {
            notAfter = guess - 1;
        } else if (guess == last || isAfter(guess + 1, now)) {
            return static_cast<int>(guess);
        } else {
            due = guess + 1;
        }
        while (due < notAfter) {
            const int64_t middle = due + (notAfter - due + 1) / 2;
            if (isAfter(middle, now)) {
                notAfter = middle - 1;
            } else {
                due = middle;
            }
        }
        return static_cast<int>(due);
    }

  private:
    bool isAfter(int64_t k, const CICalendarDateTime& now) const { return at(k).compare(now) > 0; }

    CICalendarDateTime trigger_;
    CICalendarDateTime first_;
    int64_t span_;
};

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
    // A negative count is no repeat, as when REPEAT is read.
    repeatCount_ = std::max(count, 0);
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
    trigger = walkStart(trigger, repeatCount_, repeatInterval_);
    const AlarmRepeats repeats(trigger, repeatInterval_);
    doneCount_ = repeats.count(repeatCount_, now);
    trigger = repeats.at(doneCount_);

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
    trigger = movedBy(trigger, repeatInterval_.getTotalSeconds());
    ++doneCount_;
    nextTrigger_ = trigger;
}

bool CICalendarVAlarm::markTriggered(CICalendarDateTime& trigger) {
    removeProperties(LAST_TRIGGER);
    removeProperties(ALARM_STATUS);
    lastTrigger_ = trigger;
    if (doneCount_ < repeatCount_ && repeatInterval_.getTotalSeconds() > 0) {
        nextTrigger_ = movedBy(walkStart(nextTrigger_, repeatCount_, repeatInterval_),
                               repeatInterval_.getTotalSeconds());
        trigger = nextTrigger_;
        ++doneCount_;
        alarmStatus_ = PENDING;
    } else {
        // Repeats at the trigger or before it are all due with it, as computeNextTrigger counts
        // them: they go off together.
        doneCount_ = std::max(doneCount_, repeatCount_);
        alarmStatus_ = COMPLETED;
    }
    // The trigger that went off, which computeNextTrigger compares with later.
    addProperty(CICalendarProperty(LAST_TRIGGER, lastTrigger_));
    addProperty(textProperty(ALARM_STATUS, STATUS_WORDS[alarmStatus_]));
    return alarmStatus_ == PENDING;
}

}  // namespace iCal
