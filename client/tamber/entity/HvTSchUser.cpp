/*
 * Works out a schedule record's derived answers from its repeat rule, span and occurrence sets,
 * and writes its diagnostic text forms. Interval texts are read with strtol through readInterval:
 * a malformed interval counts as one week for the weekly test but fails the yearly test. Span
 * comparison lets the start and end times stand in for each other when one of them is empty.
 */
#include "client/tamber/entity/HvTSchUser.h"

#include <cstdlib>

#include "client/tamber/api/HvTAPIConstants.h"
#include "runtime/Ms932.h"

namespace Qmsy::Entity {

namespace Constants = Qmsy::API::HvTAPIConstants;

namespace {

// The number at the start of `text` (leading white space and a sign allowed) and whether
// nothing follows it. A text without digits reads as 0.
struct Interval {
    long value;
    bool whole;
};

Interval readInterval(const std::string& text) {
    const char* begin = text.c_str();
    char* end = nullptr;
    const long value = std::strtol(begin, &end, 10);
    // end points at the first unread character, so whole is true only when strtol consumed the
    // full text; "12 " is not whole, while " 12" and the empty text (value 0) are.
    return Interval{value, *end == '\0'};
}

// The start and end texts of a span: each time, or the other one when it is empty.
std::string spanStart(const HvTSchUser& schedule) {
    // With only an end time, both the span start and the span end read as that time: start "" and
    // end "1000" give 1000 to 1000.
    return schedule.getStartTime().empty() ? schedule.getEndTime() : schedule.getStartTime();
}

std::string spanEnd(const HvTSchUser& schedule) {
    return schedule.getEndTime().empty() ? schedule.getStartTime() : schedule.getEndTime();
}

// The exact negation of isAllDay, worked out from the fields directly.
bool isTimed(const HvTSchUser& schedule) {
    return !schedule.getAllDay() &&
           (!schedule.getStartTime().empty() || !schedule.getEndTime().empty());
}

std::string dateAndTime(const std::string& date, const std::string& time) {
    // A missing time leaves the date alone; time "0930" makes the date followed by "T0930".
    return time.empty() ? date : date + "T" + time;
}

}  // namespace

// Elements are written as they stand, in the set's ascending order, without escaping.
std::string setToText(const std::set<std::string>& values) {
    std::string text = "{";
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (it != values.begin()) {
            text += ",";
        }
        text += *it;
    }
    return text + "}";
}

// A new record is open to the public, is not all-day, has no deletion-date flag and has a
// frequency count of -1; all but the first come from the member initialisers.
HvTSchUser::HvTSchUser() : publicLevel_(Constants::PUBLIC_LEVEL_OPEN) {}

HvTSchUser::~HvTSchUser() = default;

bool HvTSchUser::hasId() const {
    return !id_.empty();
}

bool HvTSchUser::isRepeat() const {
    return !repeat_.empty();
}

bool HvTSchUser::isRandomRepeat() const {
    return repeat_ == Constants::REPEAT_RANDOM;
}

bool HvTSchUser::isPeriodicRepeat() const {
    return isRepeat() && !isRandomRepeat();
}

bool HvTSchUser::isAllDay() const {
    return allDay_ || (startTime_.empty() && endTime_.empty());
}

bool HvTSchUser::isWeeklyIntervalMultiDay() const {
    if (repeat_ != Constants::REPEAT_WEEKLY) {
        return false;
    }
    const Interval interval = readInterval(interval_);
    // A non-whole, zero or negative interval counts as one week and never qualifies. Interval "2"
    // with mask "0101000" gives 2 weeks and 2 chosen days, which is true.
    const long weeks = (!interval.whole || interval.value <= 0) ? 1 : interval.value;
    int chosen = 0;
    // A mask of any length other than seven counts no weekdays, so the result is false.
    if (everyWeekDay_.size() == 7) {
        for (const char day : everyWeekDay_) {
            chosen += day == '1' ? 1 : 0;
        }
    }
    return weeks > 1 && chosen >= 2;
}

bool HvTSchUser::isYearlyInterval() const {
    if (repeat_ != Constants::REPEAT_YEARLY) {
        return false;
    }
    const Interval interval = readInterval(interval_);
    // Unlike the weekly test, a malformed or empty interval gives false here instead of falling
    // back to a default.
    return interval.whole && interval.value > 1;
}

std::string HvTSchUser::getLastRepeatDate() const {
    if (repeat_.empty()) {
        return std::string();
    }
    // "yyyymmdd" texts sort by date in the set, so the reverse walk meets the latest date first
    // and stops at the first one missing from deleteDates.
    for (auto it = repeatDates.rbegin(); it != repeatDates.rend(); ++it) {
        if (deleteDates.count(*it) == 0) {
            return *it;
        }
    }
    return std::string();
}

bool HvTSchUser::isSameSpan(const HvTSchUser& other) const {
    // Dates are always compared exactly. Times join in only when either record is timed, and they
    // go through the spanStart and spanEnd fallbacks, so a missing end time matches the start.
    const bool sameDates = startDate_ == other.startDate_ && endDate_ == other.endDate_;
    if (isTimed(*this) || isTimed(other)) {
        return sameDates && spanStart(*this) == spanStart(other) &&
               spanEnd(*this) == spanEnd(other);
    }
    return sameDates;
}

std::string HvTSchUser::describeRepeat() const {
    const std::string type = repeat_.empty() ? "NORMAL" : (isRandomRepeat() ? "RANDOM" : "REPEAT");
    const std::string base = "TYPE[" + type + "] START[" + dateAndTime(startDate_, startTime_) +
                             "] END[" + dateAndTime(endDate_, endTime_) + "]";
    // Only periodic repeats add the rule details, and DELDATE reports how many dates deleteDates
    // holds, not the dates.
    if (!isPeriodicRepeat()) {
        return base;
    }
    return base + " REPEAT[" + repeat_ + "] EVERY_WEEK_DAY[" + everyWeekDay_ + "] INTERVAL[" +
           interval_ + "] DELDATE[" + std::to_string(deleteDates.size()) + "]";
}

std::ostream& operator<<(std::ostream& os, const HvTSchUser& s) {
    // Dates, times, ids and flags go out unconverted, and deleteDatesFlg prints as 1 or 0.
    // serverDeleteDates is not written.
    os << "{id=" << s.getId() << ", startDate=" << s.getStartDate()
       << ", endDate=" << s.getEndDate() << ", startTime=" << s.getStartTime()
       << ", endTime=" << s.getEndTime() << ", event=" << toMs932(s.getEvent())
       << ", detail=" << toMs932(s.getDetail()) << ", place=" << toMs932(s.getPlace())
       << ", other=" << toMs932(s.getOther()) << ", pids=" << setToText(s.pids)
       << ", memo=" << toMs932(s.getMemo()) << ", outFlg=" << s.getOutFlg()
       << ", reserve=" << s.getReserve() << ", rankFlg=" << s.getRankFlg()
       << ", flag=" << s.getFlag() << ", o365_teams_flg=" << s.getO365TeamsFlg()
       << ", level=" << s.getLevel() << ", publicLevel=" << s.getPublicLevel()
       << ", permitUser=" << setToText(s.permitUser) << ", iconNo=" << s.getIconNo()
       << ", approvReq=" << s.getApprovReq() << ", aprvMailNotice=" << s.getAprvMailNotice()
       << ", otherTo=" << setToText(s.otherTo) << ", interval=" << s.getInterval()
       << ", tagColor=" << s.getTagColor() << ", alarm=" << s.getAlarm()
       << ", alarmTime=" << s.getAlarmTime() << ", dates=" << setToText(s.dates)
       << ", accessMod=" << s.getAccessMod() << ", accessDel=" << s.getAccessDel()
       << ", repeat=" << s.getRepeat() << ", everyWeekDay=" << s.getEveryWeekDay()
       << ", everyWeek=" << s.getEveryWeek() << ", schColor=" << s.getSchColor()
       << ", visitContact=" << s.getVisitContact() << ", visitLocation=" << s.getVisitLocation()
       << ", visitLocationDtl=" << toMs932(s.getVisitLocationDtl())
       << ", visitNote=" << toMs932(s.getVisitNote()) << ", creTime=" << s.getCreTime()
       << ", updTime=" << s.getUpdTime() << ", deleteDatesFlg=" << (s.getDeleteDatesFlg() ? 1 : 0)
       << ", freqCount=" << s.getFreqCount() << ", entry=" << s.getEntry() << ", visit={";
    for (auto it = s.visit.begin(); it != s.visit.end(); ++it) {
        if (it != s.visit.begin()) {
            os << ",";
        }
        // Each visitor is written as its position, a colon, then the entry through its own stream
        // operator.
        os << it->first << ":" << it->second;
    }
    return os << "}, repeatDates=" << setToText(s.repeatDates)
              << ", deleteDates=" << setToText(s.deleteDates) << "}";
}

}  // namespace Qmsy::Entity
