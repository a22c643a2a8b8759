/*
 * Implements the date and time accessors of the schedule parts, their deep copies, the exclusion
 * of whole days from a repeating event and the one-line log text. Each part stores its dates and
 * times in the peer's form. Setters pass the compact text through a to-conversion, and getters
 * pass the stored text back through a from-conversion. Every conversion checks the text's exact
 * digit layout, reads it with strptime and writes it with strftime. Peer date-times that carry a
 * UTC offset are moved to Japan time through timegm and gmtime_r.
 */
#include "client/cybozu/entity/CybozuSchedule.h"

#include <cstdio>
#include <ctime>
#include <stdexcept>

#include "client/cybozu/CalendarObjectException.h"
#include "runtime/Ms932.h"
#include "store/UserSettings.h"

namespace Qmsy::Entity {

// Built in this order during static initialisation.
const std::string CybozuSchedule::NEW_EVENT_ID = "-1";
const std::string CybozuSchedule::NEW_EVENT_VERSION = "-1";
const std::string CybozuSchedule::EVENT_TYPE_NORMAL = "normal";
const std::string CybozuSchedule::EVENT_TYPE_REPEAT = "repeat";
const std::string CybozuSchedule::EVENT_TYPE_TEMPORARY = "temporary";
const std::string CybozuSchedule::EVENT_TYPE_BANNER = "banner";
const std::string CybozuSchedule::PUBLIC_TYPE_PUBLIC = "public";
const std::string CybozuSchedule::PUBLIC_TYPE_PRIVATE = "private";
const std::string CybozuSchedule::CONDITION_TYPE_DAY = "day";
const std::string CybozuSchedule::CONDITION_TYPE_WEEKDAY = "weekday";
const std::string CybozuSchedule::CONDITION_TYPE_WEEK = "week";
const std::string CybozuSchedule::CONDITION_TYPE_1STWEEK = "1stweek";
const std::string CybozuSchedule::CONDITION_TYPE_2NDWEEK = "2ndweek";
const std::string CybozuSchedule::CONDITION_TYPE_3RDWEEK = "3rdweek";
const std::string CybozuSchedule::CONDITION_TYPE_4THWEEK = "4thweek";
const std::string CybozuSchedule::CONDITION_TYPE_LASTWEEK = "lastweek";
const std::string CybozuSchedule::CONDITION_TYPE_MONTH = "month";
// These are strptime/strftime patterns. The basic ones are the compact forms the accessors give
// and take; the Cybozu ones are the stored peer forms.
const std::string CybozuSchedule::FORMAT_BASIC_DATETIME = "%Y%m%dT%H%M%S";
const std::string CybozuSchedule::FORMAT_BASIC_DATE = "%Y%m%d";
const std::string CybozuSchedule::FORMAT_BASIC_TIME = "%H%M%S";
const std::string CybozuSchedule::FORMAT_CYBOZU_DATETIME = "%Y-%m-%dT%H:%M:%S";
const std::string CybozuSchedule::FORMAT_CYBOZU_DATETIME_UTC = "%Y-%m-%dT%H:%M:%SZ";
const std::string CybozuSchedule::FORMAT_CYBOZU_DATETIME_JST = "%Y-%m-%dT%H:%M:%S+09:00";
const std::string CybozuSchedule::FORMAT_CYBOZU_DATE = "%Y-%m-%d";
const std::string CybozuSchedule::FORMAT_CYBOZU_TIME = "%H:%M:%S";

namespace {

// The shapes of the texts each pattern reads: 'd' a decimal digit, any other byte itself.
const std::string SHAPE_CYBOZU_DATETIME = "dddd-dd-ddTdd:dd:dd";
const std::string SHAPE_CYBOZU_DATE = "dddd-dd-dd";
const std::string SHAPE_CYBOZU_TIME = "dd:dd:dd";
const std::string SHAPE_BASIC_DATETIME = "ddddddddTdddddd";
const std::string SHAPE_BASIC_DATE = "dddddddd";
const std::string SHAPE_BASIC_TIME = "dddddd";
// A UTC offset after a peer date-time.
const std::string SHAPE_OFFSET = "dd:dd";
// This is compared as exactly six characters after the 19-character date-time. A text ending in it
// is read with no shift.
const char* const JST_SUFFIX = "+09:00";
// 32400 seconds, added to a UTC instant to reach Japan time.
const time_t JST_SECONDS = 9 * 3600;

const char* const BUFFER_OVERFLOW = "temporary buffer is overflow";
// Message of the CalendarObjectException for an exclusion date-time that has neither UTC nor a
// zone id.
const char* const FLOATING_EXCLUSION = "EXDATE AjustToUTC ERROR: TimezoneID is Empty";

// This runs before strptime, which alone would accept shorter fields such as "2013-5-1". The
// length must match and every 'd' must be an ASCII digit, so "2013-05-01" passes for "dddd-dd-dd"
// while "2013-5-01" fails on length.
bool hasShape(const std::string& text, const std::string& shape) {
    if (text.size() != shape.size()) {
        return false;
    }
    for (std::string::size_type i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (shape[i] == 'd' ? !digit : text[i] != shape[i]) {
            return false;
        }
    }
    return true;
}

// Reads `text` of the given shape with the strptime pattern; false when the shape differs or
// a field is out of its range.
bool readFields(const std::string& text, const std::string& shape, const std::string& pattern,
                struct tm& fields) {
    // Cleared first so that fields the pattern does not set, such as the time for a date, stay
    // zero.
    fields = tm{};
    if (!hasShape(text, shape)) {
        return false;
    }
    // strptime returns null for a field out of range (a month 13, an hour 25), and null never
    // equals the end pointer. Because the shape check has fixed the length, reaching the end means
    // every field was read.
    const char* end = strptime(text.c_str(), pattern.c_str(), &fields);
    return end == text.c_str() + text.size();
}

// `pattern` written with strftime, except that "%Y" gives the year in four digits with
// leading zeros (strftime writes the year 999 as "999", which no pattern reads back).
std::string writeFields(const struct tm& fields, const std::string& pattern) {
    // Sixteen bytes hold any int with its sign. tm_year counts from 1900, so 113 becomes "2013"
    // and -901 becomes "0999".
    char year[16];
    std::snprintf(year, sizeof year, "%04d", fields.tm_year + 1900);
    std::string format = pattern;
    // Searching again from at + 1 after each replacement works because the inserted digits contain
    // no "%Y".
    for (std::string::size_type at = format.find("%Y"); at != std::string::npos;
         at = format.find("%Y", at + 1)) {
        format.replace(at, 2, year);
    }
    char buffer[1024];
    const size_t length = std::strftime(buffer, sizeof buffer, format.c_str(), &fields);
    if (length == 0) {
        throw std::runtime_error(BUFFER_OVERFLOW);
    }
    return std::string(buffer, length);
}

// Empty, misshaped or out-of-range input gives the empty text rather than an exception; only an
// overflowing output throws.
std::string convert(const std::string& text, const std::string& shape, const std::string& inPattern,
                    const std::string& outPattern) {
    struct tm fields {};
    if (!readFields(text, shape, inPattern, fields)) {
        return std::string();
    }
    return writeFields(fields, outPattern);
}

// The fields moved to the instant `utcFields` + `offsetSeconds`, read as UTC.
std::string shiftedFromUtc(struct tm utcFields, time_t offsetSeconds) {
    // timegm reads the fields as UTC without the local zone. Breaking the result down with
    // gmtime_r carries hours over days, months and years: "2013-05-01T20:30:00" plus 32400 gives
    // "20130502T053000".
    const time_t instant = timegm(&utcFields) + offsetSeconds;
    struct tm shifted {};
    if (gmtime_r(&instant, &shifted) == nullptr) {
        return std::string();
    }
    return writeFields(shifted, CybozuSchedule::FORMAT_BASIC_DATETIME);
}

}  // namespace

std::string CybozuSchedule::fromCybozuDate(const std::string& text) {
    return convert(text, SHAPE_CYBOZU_DATE, FORMAT_CYBOZU_DATE, FORMAT_BASIC_DATE);
}

std::string CybozuSchedule::fromCybozuTime(const std::string& text) {
    return convert(text, SHAPE_CYBOZU_TIME, FORMAT_CYBOZU_TIME, FORMAT_BASIC_TIME);
}

std::string CybozuSchedule::fromCybozuDateTime(const std::string& text) {
    const std::string::size_type local = SHAPE_CYBOZU_DATETIME.size();
    struct tm fields {};
    // A 20-character text ending in "Z" is read without the "Z" as UTC.
    if (text.size() == local + 1 && text.back() == 'Z') {
        if (!readFields(text.substr(0, local), SHAPE_CYBOZU_DATETIME, FORMAT_CYBOZU_DATETIME,
                        fields)) {
            return std::string();
        }
        return shiftedFromUtc(fields, JST_SECONDS);
    }
    // This case takes a 25-character text with a sign and "hh:mm" other than "+09:00". The size
    // test comes first, so compare never starts past the end. For example,
    // "2013-05-01T10:00:00+02:00" gives an offset of 7200, a shift of 25200 and "20130501T170000";
    // "-05:00" gives a shift of 50400 and "20130502T000000".
    if (text.size() == local + 1 + SHAPE_OFFSET.size() && text.compare(local, 6, JST_SUFFIX) != 0 &&
        (text[local] == '+' || text[local] == '-') &&
        hasShape(text.substr(local + 1), SHAPE_OFFSET)) {
        if (!readFields(text.substr(0, local), SHAPE_CYBOZU_DATETIME, FORMAT_CYBOZU_DATETIME,
                        fields)) {
            return std::string();
        }
        // stoi cannot fail here, because hasShape has already required two digits at each place.
        const time_t hours = std::stoi(text.substr(local + 1, 2));
        const time_t minutes = std::stoi(text.substr(local + 4, 2));
        const time_t offset = (text[local] == '-' ? -1 : 1) * (hours * 3600 + minutes * 60);
        return shiftedFromUtc(fields, JST_SECONDS - offset);
    }
    // An explicit "+09:00" is dropped. Every other text, including stored values that have no
    // offset, must match the 19-character shape whole or it gives the empty text.
    const std::string reading = text.size() == local + 6 && text.compare(local, 6, JST_SUFFIX) == 0
                                    ? text.substr(0, local)
                                    : text;
    return convert(reading, SHAPE_CYBOZU_DATETIME, FORMAT_CYBOZU_DATETIME, FORMAT_BASIC_DATETIME);
}

std::string CybozuSchedule::toCybozuDate(const std::string& text) {
    return convert(text, SHAPE_BASIC_DATE, FORMAT_BASIC_DATE, FORMAT_CYBOZU_DATE);
}

std::string CybozuSchedule::toCybozuTime(const std::string& text) {
    return convert(text, SHAPE_BASIC_TIME, FORMAT_BASIC_TIME, FORMAT_CYBOZU_TIME);
}

// No offset is written, so stored values read back without a shift: "20130501T093000" stores
// "2013-05-01T09:30:00" and gives back "20130501T093000".
std::string CybozuSchedule::toCybozuDateTime(const std::string& text) {
    return convert(text, SHAPE_BASIC_DATETIME, FORMAT_BASIC_DATETIME, FORMAT_CYBOZU_DATETIME);
}

// Parts ---------------------------------------------------------------------------------------

std::shared_ptr<CybozuSchedule::Member> CybozuSchedule::Member::clone() const {
    return std::make_shared<Member>(*this);
}

std::string CybozuSchedule::Date::getStart() const {
    return fromCybozuDate(start_);
}
// A compact date that does not match its shape stores the empty text, and the getter then gives
// the empty text too.
void CybozuSchedule::Date::setStart(const std::string& compactDate) {
    start_ = toCybozuDate(compactDate);
}
std::string CybozuSchedule::Date::getEnd() const {
    return fromCybozuDate(end_);
}
void CybozuSchedule::Date::setEnd(const std::string& compactDate) {
    end_ = toCybozuDate(compactDate);
}
std::shared_ptr<CybozuSchedule::Date> CybozuSchedule::Date::clone() const {
    return std::make_shared<Date>(*this);
}

std::string CybozuSchedule::DateTime::getStart() const {
    return fromCybozuDateTime(start_);
}
void CybozuSchedule::DateTime::setStart(const std::string& compactDateTime) {
    start_ = toCybozuDateTime(compactDateTime);
}
std::string CybozuSchedule::DateTime::getEnd() const {
    return fromCybozuDateTime(end_);
}
void CybozuSchedule::DateTime::setEnd(const std::string& compactDateTime) {
    end_ = toCybozuDateTime(compactDateTime);
}
std::shared_ptr<CybozuSchedule::DateTime> CybozuSchedule::DateTime::clone() const {
    return std::make_shared<DateTime>(*this);
}

std::shared_ptr<CybozuSchedule::Customer> CybozuSchedule::Customer::clone() const {
    return std::make_shared<Customer>(*this);
}

std::string CybozuSchedule::Follow::getDate() const {
    return fromCybozuDateTime(date_);
}
void CybozuSchedule::Follow::setDate(const std::string& compactDateTime) {
    date_ = toCybozuDateTime(compactDateTime);
}
std::shared_ptr<CybozuSchedule::Follow> CybozuSchedule::Follow::clone() const {
    return std::make_shared<Follow>(*this);
}

std::string CybozuSchedule::RepeatInfo::Condition::getStartDate() const {
    return fromCybozuDate(startDate_);
}
void CybozuSchedule::RepeatInfo::Condition::setStartDate(const std::string& compactDate) {
    startDate_ = toCybozuDate(compactDate);
}
std::string CybozuSchedule::RepeatInfo::Condition::getEndDate() const {
    return fromCybozuDate(endDate_);
}
void CybozuSchedule::RepeatInfo::Condition::setEndDate(const std::string& compactDate) {
    endDate_ = toCybozuDate(compactDate);
}
std::string CybozuSchedule::RepeatInfo::Condition::getStartTime() const {
    return fromCybozuTime(startTime_);
}
void CybozuSchedule::RepeatInfo::Condition::setStartTime(const std::string& compactTime) {
    startTime_ = toCybozuTime(compactTime);
}
std::string CybozuSchedule::RepeatInfo::Condition::getEndTime() const {
    return fromCybozuTime(endTime_);
}
void CybozuSchedule::RepeatInfo::Condition::setEndTime(const std::string& compactTime) {
    endTime_ = toCybozuTime(compactTime);
}

bool CybozuSchedule::RepeatInfo::Condition::isDaily() const {
    return type_ == CONDITION_TYPE_DAY;
}
bool CybozuSchedule::RepeatInfo::Condition::isWeekly() const {
    return type_ == CONDITION_TYPE_WEEK || type_ == CONDITION_TYPE_WEEKDAY;
}
bool CybozuSchedule::RepeatInfo::Condition::isMonthly() const {
    return type_ == CONDITION_TYPE_MONTH || type_ == CONDITION_TYPE_1STWEEK ||
           type_ == CONDITION_TYPE_2NDWEEK || type_ == CONDITION_TYPE_3RDWEEK ||
           type_ == CONDITION_TYPE_4THWEEK || type_ == CONDITION_TYPE_LASTWEEK;
}
std::shared_ptr<CybozuSchedule::RepeatInfo::Condition>
CybozuSchedule::RepeatInfo::Condition::clone() const {
    return std::make_shared<Condition>(*this);
}

std::string CybozuSchedule::RepeatInfo::ExclusiveDatetime::getStart() const {
    return fromCybozuDateTime(start_);
}
void CybozuSchedule::RepeatInfo::ExclusiveDatetime::setStart(const std::string& compactDateTime) {
    start_ = toCybozuDateTime(compactDateTime);
}
std::string CybozuSchedule::RepeatInfo::ExclusiveDatetime::getEnd() const {
    return fromCybozuDateTime(end_);
}
void CybozuSchedule::RepeatInfo::ExclusiveDatetime::setEnd(const std::string& compactDateTime) {
    end_ = toCybozuDateTime(compactDateTime);
}
std::shared_ptr<CybozuSchedule::RepeatInfo::ExclusiveDatetime>
CybozuSchedule::RepeatInfo::ExclusiveDatetime::clone() const {
    return std::make_shared<ExclusiveDatetime>(*this);
}

void CybozuSchedule::RepeatInfo::addExclusiveDatetime(
    const std::shared_ptr<ExclusiveDatetime>& interval) {
    // The given interval is shared, not copied; duplicates and overlaps are not checked.
    exclusiveDatetimes_.push_back(interval);
}

void CybozuSchedule::RepeatInfo::addExclusiveDate(
    iCal::CICalendarDateTime& dateTime, const std::shared_ptr<Qmsy::DB::UserSettings>& settings) {
    // A date-only value is used as its calendar day, with no zone conversion.
    if (!dateTime.dateOnly) {
        // A floating value has no instant to convert, so it is refused before dateTime is changed.
        if (!dateTime.timezone.utc && dateTime.timezone.tzid.empty()) {
            throw Qmsy::CalendarObjectException(FLOATING_EXCLUSION, 0);
        }
        // After the move to UTC, adding the offset hours can push the hours past 23. normalize
        // carries that into the day, so the day written below is the one in the user's zone: 20:00
        // UTC plus 9 becomes 05:00 the next day.
        dateTime.adjustToUtc();
        dateTime.hours += settings->getUtcOffsetHours();
        dateTime.normalize();
    }
    // Captures dateTime by reference, so the second call sees the day advanced below. The compact
    // midnight is stored through toCybozuDateTime without an offset.
    const auto midnight = [&dateTime] {
        char text[64];
        std::snprintf(text, sizeof text, "%04d%02d%02dT000000", dateTime.year, dateTime.month,
                      dateTime.day);
        return toCybozuDateTime(text);
    };
    auto interval = std::make_shared<ExclusiveDatetime>();
    interval->start_ = midnight();
    // The end is the following midnight, so the interval covers the whole day. normalize turns a
    // day past the month's end into the first of the next month.
    dateTime.day += 1;
    dateTime.normalize();
    interval->end_ = midnight();
    exclusiveDatetimes_.push_back(interval);
}

std::shared_ptr<CybozuSchedule::RepeatInfo> CybozuSchedule::RepeatInfo::clone() const {
    // Starts from an empty RepeatInfo so that neither the condition nor any interval is shared
    // with this one; a missing condition stays missing.
    auto copy = std::make_shared<RepeatInfo>();
    if (condition_) {
        copy->condition_ = condition_->clone();
    }
    for (const auto& interval : exclusiveDatetimes_) {
        copy->exclusiveDatetimes_.push_back(interval->clone());
    }
    return copy;
}

// The schedule ------------------------------------------------------------------------------

CybozuSchedule::CybozuSchedule() : id_(NEW_EVENT_ID), version_(NEW_EVENT_VERSION) {}

void CybozuSchedule::addMember(const std::shared_ptr<Member>& member) {
    members_.push_back(member);
}
void CybozuSchedule::addDatetime(const std::shared_ptr<DateTime>& datetime) {
    datetimes_.push_back(datetime);
}
void CybozuSchedule::addDate(const std::shared_ptr<Date>& date) {
    dates_.push_back(date);
}
void CybozuSchedule::addFollow(const std::shared_ptr<Follow>& follow) {
    follows_.push_back(follow);
}
void CybozuSchedule::clearDatetimes() {
    datetimes_.clear();
}
void CybozuSchedule::clearDates() {
    dates_.clear();
}
void CybozuSchedule::resetRepeatInfo() {
    repeatInfo_.reset();
}

bool CybozuSchedule::isNormal() const {
    return eventType_ == EVENT_TYPE_NORMAL;
}
bool CybozuSchedule::isRepeat() const {
    return eventType_ == EVENT_TYPE_REPEAT;
}
bool CybozuSchedule::isTemporary() const {
    return eventType_ == EVENT_TYPE_TEMPORARY;
}
bool CybozuSchedule::isBanner() const {
    return eventType_ == EVENT_TYPE_BANNER;
}
// Only an exact "private" counts; an empty public type is not private.
bool CybozuSchedule::isPrivate() const {
    return publicType_ == PUBLIC_TYPE_PRIVATE;
}

std::shared_ptr<CybozuSchedule> CybozuSchedule::clone() const {
    auto copy = std::make_shared<CybozuSchedule>();
    copy->id_ = id_;
    copy->eventType_ = eventType_;
    copy->version_ = version_;
    copy->publicType_ = publicType_;
    copy->plan_ = plan_;
    copy->detail_ = detail_;
    copy->description_ = description_;
    copy->timezone_ = timezone_;
    copy->allday_ = allday_;
    copy->startOnly_ = startOnly_;
    for (const auto& member : members_) {
        copy->members_.push_back(member->clone());
    }
    if (customer_) {
        copy->customer_ = customer_->clone();
    }
    if (repeatInfo_) {
        copy->repeatInfo_ = repeatInfo_->clone();
    }
    for (const auto& datetime : datetimes_) {
        copy->datetimes_.push_back(datetime->clone());
    }
    for (const auto& date : dates_) {
        copy->dates_.push_back(date->clone());
    }
    for (const auto& follow : follows_) {
        copy->follows_.push_back(follow->clone());
    }
    return copy;
}

// Picks the dates to show in this order: the repeat condition, else the first timed interval, else
// the first all-day interval, else "--" for both.
std::string CybozuSchedule::toString(bool verbose) const {
    std::string start = "--";
    std::string end = "--";
    std::string repeat;
    if (repeatInfo_) {
        // A default Condition stands in when the repeat info has none. Its empty fields convert to
        // empty texts, so each bound reads "T".
        const RepeatInfo::Condition none;
        const RepeatInfo::Condition& condition =
            repeatInfo_->condition_ ? *repeatInfo_->condition_ : none;
        // The stored date and time are converted separately and then joined: "2013-05-01" and
        // "09:30:00" give "20130501T093000".
        start = fromCybozuDate(condition.startDate_) + "T" + fromCybozuTime(condition.startTime_);
        end = fromCybozuDate(condition.endDate_) + "T" + fromCybozuTime(condition.endTime_);
        repeat = " REPEAT[" + condition.type_ + "] DELDATE[" +
                 std::to_string(repeatInfo_->exclusiveDatetimes_.size()) + "]";
    } else if (!datetimes_.empty()) {
        start = fromCybozuDateTime(datetimes_.front()->start_);
        end = fromCybozuDateTime(datetimes_.front()->end_);
    } else if (!dates_.empty()) {
        start = fromCybozuDate(dates_.front()->start_);
        end = fromCybozuDate(dates_.front()->end_);
    }
    const std::string dates = "START[" + start + "] END[" + end + "]" + repeat;
    if (!verbose) {
        return "TYPE[" + eventType_ + "] " + dates;
    }
    // plan_ and detail_ hold UTF-8, so they are converted for the MS932 log line; the dates are
    // ASCII and need no conversion.
    return "ID[" + id_ + "] TYPE[" + eventType_ + "] PLAN[" + toMs932(plan_) + "] DETAIL[" +
           toMs932(detail_) + "] " + dates;
}

}  // namespace Qmsy::Entity
