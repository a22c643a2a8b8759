// The calendar date and time value with its iCalendar DATE and DATE-TIME texts.
#pragma once

#include <cstdint>
#include <ctime>
#include <ostream>
#include <string>

#include "runtime/CICalendarDuration.h"
#include "runtime/CICalendarTimezone.h"

namespace iCal {

// A broken-down date with or without a time of day, tied to a zone. The fields
// are public: callers may write out-of-range numbers (day 40, month 13, seconds
// -3600) and then call normalize. Writing a field does not invalidate the cached
// POSIX seconds; normalize does. The rules that count days need `month` from 0
// to 12 (month 0 has no days before it and no length), so normalize first.
// Weekdays run from 0 (Sunday) to 6 (Saturday).
class CICalendarDateTime {
  public:
    // Unit codes of offsetBy.
    static constexpr int32_t OFFSET_SECONDS = 0;
    static constexpr int32_t OFFSET_MINUTES = 1;
    static constexpr int32_t OFFSET_HOURS = 2;
    static constexpr int32_t OFFSET_DAYS = 3;
    static constexpr int32_t OFFSET_WEEKS = 4;
    static constexpr int32_t OFFSET_MONTHS = 5;
    static constexpr int32_t OFFSET_YEARS = 6;

    // 1970-01-01 00:00:00, not date only, in a default-constructed zone.
    CICalendarDateTime();
    // A date only from a packed value: year in the upper 16 bits, month in bits
    // 8 to 15, day as the distance of bits 0 to 7 from 128; normalized.
    explicit CICalendarDateTime(int32_t packed);
    CICalendarDateTime(int32_t packed, const CICalendarTimezone& zone);
    // Exactly these fields, not normalized, not date only.
    CICalendarDateTime(int32_t year, int32_t month, int32_t day, int32_t hours, int32_t minutes,
                       int32_t seconds);
    CICalendarDateTime(int32_t year, int32_t month, int32_t day, int32_t hours, int32_t minutes,
                       int32_t seconds, const CICalendarTimezone& zone);
    // Copies every field, the cached POSIX seconds included.
    CICalendarDateTime(const CICalendarDateTime&) = default;
    CICalendarDateTime& operator=(const CICalendarDateTime&) = default;
    virtual ~CICalendarDateTime();

    // The system clock's current time, to the second, in UTC.
    static CICalendarDateTime nowUtc();
    // Today's date in the process's local time, date only, in `zone` or a
    // default-constructed zone.
    static CICalendarDateTime today();
    static CICalendarDateTime today(const CICalendarTimezone& zone);
    // The same from a given time in seconds since the epoch.
    static CICalendarDateTime utcAt(std::time_t seconds);
    static CICalendarDateTime localDateAt(std::time_t seconds, const CICalendarTimezone& zone);
    // nowUtc moved by adjustTimezone into `zone` or a default-constructed zone
    // (a floating zone equals UTC, so the result then stays UTC).
    static CICalendarDateTime now();
    static CICalendarDateTime now(const CICalendarTimezone& zone);

    // Carries seconds into minutes, minutes into hours, hours into days (negative
    // values borrow), clears the time of a date only, carries months into years,
    // then moves days across month ends in both directions. Invalidates the cache.
    void normalize();

    // Adds `count` units (OFFSET_SECONDS .. OFFSET_YEARS; any other code adds
    // nothing), then normalizes. A month step that lands on a day the month lacks
    // is taken again until the day exists (January 31 + 1 month is March 31).
    void offsetBy(int32_t unit, int32_t count);

    // Day `n` of the month, or of the year, counted from the end when negative
    // (-1 is the last day); then normalized. 0 changes nothing, not even the cache.
    void setMonthDay(int32_t n);
    void setYearDay(int32_t n);
    // The n-th `weekday` of the month or of the year, counted from the end when
    // n is negative; n = 0 gives the 1st of the month or January 1. Normalized,
    // so an n-th weekday the month or year lacks carries into the next one. An
    // ordinal so large that its day leaves the 32-bit range of `day` (millions of
    // weeks) gives the farthest day that range holds; so does such a week number.
    void setDayOfWeekInMonth(int32_t n, int32_t weekday);
    void setDayOfWeekInYear(int32_t n, int32_t weekday);
    // For n > 0 the Saturday that ends the n-th Sunday-to-Saturday week of the
    // year, the week holding January 1 being the first. For n < 0 the Saturday
    // ending the -n-th such week counted back from the one that holds December 31.
    // 0 changes nothing. The time of day stays.
    void setWeekNumber(int32_t n);

    bool isMonthDay(int32_t n) const;
    bool isDayOfWeekInMonth(int32_t n, int32_t weekday) const;
    bool isWeekNumber(int32_t n) const;

    // 0 for 1970-01-01, negative before.
    int32_t getDaysSinceEpoch() const;
    // 1 for January 1.
    int32_t getYearDay() const;
    int32_t getDayOfWeek() const;
    // Weeks run from Saturday to Friday and January 1 is in week 1; in a year
    // that starts on Friday or Saturday, week 1 also takes the next full week.
    int32_t getWeekNumber() const;

    // The same instant in `zone`; nothing changes when the zones are equal by
    // CICalendarTimezone::equals.
    void adjustTimezone(const CICalendarTimezone& zone);
    // The same instant in UTC.
    void adjustToUtc();
    CICalendarDateTime toTimezone(const CICalendarTimezone& zone) const;
    // A copy in the registered manager's default zone; unchanged without a manager.
    CICalendarDateTime toDefaultTimezone() const;

    // Seconds since 1970-01-01 00:00:00 UTC, the time of day counted even for a
    // date only. Cached for UTC and named zones; computed on every call for a
    // floating value.
    int64_t getPosixSeconds() const;

    // -1, 0 or 1. Date only on either side: by year, month and day; equal zones:
    // field by field; otherwise by POSIX seconds. Fields are taken as stored.
    int32_t compare(const CICalendarDateTime& other) const;

    // The span from `other` to this value. A floating side is read in the other
    // side's zone; two floating sides are read as UTC.
    CICalendarDuration operator-(const CICalendarDateTime& other) const;
    // A copy moved by the duration's total seconds, normalized, in this zone.
    CICalendarDateTime operator+(const CICalendarDuration& duration) const;

    // Reads an iCalendar DATE ("yyyymmdd") or DATE-TIME ("yyyymmddThhmmss",
    // "Z" for UTC). A text of 7 characters or fewer changes nothing. Each field is
    // read as a signed decimal from its fixed characters; no range check, no
    // normalize. A date only keeps the time fields and the zone; a date-time sets
    // the zone's UTC flag and keeps its TZID.
    void parse(const std::string& text);
    // "yyyymmdd" for a date only, "yyyymmddThhmmssZ" for UTC, "yyyymmddThhmmss"
    // otherwise; the year is space-padded to four characters.
    std::string toText() const;
    void generate(std::ostream& os) const;

    // English date in style 0 "Sunday, May 05, 2024", 1 "Sun, May 05, 2024",
    // 2 "05/05/2024", 3 "Sunday, May 05", 4 "Sun, May 05", 5 "05/05"; empty for
    // any other style. Needs `month` from 1 to 12.
    std::string getLocaleDate(int32_t style) const;
    // "h:mm[:ss] AM|PM" or "hh:mm[:ss]", with a blank and the zone's descriptor
    // when asked for and not empty.
    std::string getLocaleTime(bool withSeconds, bool twelveHour, bool withZone) const;
    std::string getLocaleDateTime(int32_t style, bool withSeconds, bool twelveHour,
                                  bool withZone) const;
    // The month's name in a name style; empty for a month outside 1 to 12.
    std::string getMonthName(int32_t style) const;
    static std::string getShortDayName(int32_t weekday);
    // "Sun, 5 May::Short 2024", followed unless date only by " hh:mm:ss +hhmm"
    // with the zone's offset.
    void writeHumanReadable(std::ostream& os) const;

    int32_t year;
    int32_t month;
    int32_t day;
    int32_t hours;
    int32_t minutes;
    int32_t seconds;
    bool dateOnly;
    CICalendarTimezone timezone;
    mutable bool posixValid;
    mutable int64_t posixSeconds;

  private:
    int64_t daysSinceEpoch() const;
    void stepMonths(int32_t count);
    void addSeconds(int64_t delta);
};

}  // namespace iCal
