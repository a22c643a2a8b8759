/*
 * Expands a periodic schedule into the yyyymmdd texts of the days it repeats on within a window.
 * expandRepeatDates checks the schedule's start, end and interval, narrows that range to the
 * optional first and last bounds, and hands it to Expansion, which picks a generator by repeat
 * kind. Each generator jumps over whole intervals up to the low bound instead of stepping from the
 * start. record keeps only days between the bounds, in a sorted set.
 */
#include "client/tamber/detail/RepeatDates.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "client/tamber/api/HvTAPIConstants.h"
#include "runtime/CICalendarDateTime.h"
#include "runtime/CalendarTables.h"
#include "runtime/DecimalText.h"

namespace Qmsy::API::detail {

namespace {

namespace Constants = Qmsy::API::HvTAPIConstants;
using iCal::CICalendarDateTime;

constexpr int32_t DAYS_PER_WEEK = 7;
constexpr int32_t MONTHS_PER_YEAR = 12;
// Week number that stands for the month's last week; weeks 1 to 5 count from the month's first
// day.
constexpr int32_t LAST_WEEK_OF_MONTH = 9;
constexpr int32_t FIFTH_WEEK_OF_MONTH = 5;
// Years accepted by isDateText.
constexpr int32_t MIN_YEAR = 1000;
constexpr int32_t MAX_YEAR = 9999;
// Marks a chosen weekday in a seven-character mask.
const char MARKED = '1';

// One day of the calendar as a date-only value.
CICalendarDateTime dateOf(int32_t year, int32_t month, int32_t day) {
    CICalendarDateTime date(year, month, day, 0, 0, 0);
    date.dateOnly = true;
    return date;
}

// Orders days: yyyymmdd as a number.
int64_t keyOf(const CICalendarDateTime& date) {
    // E.g. year 1234, month 3, day 5 gives 12340305, so comparing keys compares days.
    return static_cast<int64_t>(date.year) * 10000 + date.month * 100 + date.day;
}

// Differences of these numbers give the count of days between two dates.
int64_t dayNumber(const CICalendarDateTime& date) {
    return date.getDaysSinceEpoch();
}

// REQUIRES: `days` fits the day field beside the date's own day.
CICalendarDateTime plusDays(const CICalendarDateTime& date, int64_t days) {
    CICalendarDateTime moved = date;
    // The day may run past the month's end; normalize carries it into the month and year.
    moved.day += static_cast<int32_t>(days);
    moved.normalize();
    return moved;
}

bool readDate(const std::string& text, CICalendarDateTime& date) {
    if (!isDateText(text)) {
        return false;
    }
    // Reset to a known value before parse; isDateText has already checked the text.
    date = dateOf(0, 1, 1);
    date.parse(text);
    return true;
}

// A whole number above 0, or 0.
int32_t positiveNumber(const std::string& text) {
    int32_t value = 0;
    // Text that does not read as a decimal, and zero or negative values, give 0; callers treat 0
    // as invalid.
    return readStrtolDecimal(text, value) && value > 0 ? value : 0;
}

// Weekday number (0 Sunday to 6 Saturday) of a position of the weekday mask (0 Monday to
// 6 Sunday).
int32_t weekdayOfPosition(size_t position) {
    // E.g. position 0 (Monday) gives 1 and position 6 (Sunday) gives 0.
    return static_cast<int32_t>((position + 1) % DAYS_PER_WEEK);
}

// Days of the rule between `low` and `high`, both included, gathered into `dates`.
class Expansion {
  public:
    Expansion(const Qmsy::Entity::HvTSchUser& schedule, const CICalendarDateTime& start,
              const CICalendarDateTime& low, const CICalendarDateTime& high, int32_t interval)
        : schedule_(schedule), start_(start), low_(low), high_(high), interval_(interval) {}

    std::set<std::string> run() {
        // An unknown repeat kind runs no generator and yields an empty set.
        const std::string& kind = schedule_.getRepeat();
        if (kind == Constants::REPEAT_DAILY) {
            daily();
        } else if (kind == Constants::REPEAT_WEEKLY) {
            weekly();
        } else if (kind == Constants::REPEAT_MONTHLY) {
            monthly();
        } else if (kind == Constants::REPEAT_YEARLY) {
            yearly();
        }
        return dates_;
    }

  private:
    void record(const CICalendarDateTime& date) {
        if (keyOf(low_) <= keyOf(date) && keyOf(date) <= keyOf(high_)) {
            dates_.insert(date.toText());
        }
    }

    // The first multiple of `step` days after `from` that does not lie before `low_`.
    int64_t firstStepCount(const CICalendarDateTime& from, int64_t step) const {
        const int64_t behind = dayNumber(low_) - dayNumber(from);
        // Ceiling division: low 10 days after from with step 3 gives 4, and 12 days is the first
        // step on or after low.
        return behind <= 0 ? 0 : (behind + step - 1) / step;
    }

    // Every interval days from the start.
    void daily() {
        // Starts at the first day on or after low instead of walking from the start.
        const int64_t skipped = firstStepCount(start_, interval_) * interval_;
        const int64_t last = dayNumber(high_);
        if (dayNumber(start_) + skipped > last) {
            return;
        }
        for (CICalendarDateTime date = plusDays(start_, skipped);;
             date = plusDays(date, interval_)) {
            record(date);
            // Stops before the next step would pass high, so no date after high is built.
            if (dayNumber(date) + interval_ > last) {
                return;
            }
        }
    }

    // The marked weekdays, in blocks of seven days that start on the first marked day on or
    // after the start and follow each other every interval weeks.
    void weekly() {
        const std::string& mask = schedule_.getEveryWeekDay();
        if (mask.size() != DAYS_PER_WEEK) {
            return;
        }
        bool marked[DAYS_PER_WEEK] = {};
        for (size_t position = 0; position < mask.size(); ++position) {
            // marked is indexed by weekday number, so the mask's Monday-first order is converted
            // here.
            marked[weekdayOfPosition(position)] = mask[position] == MARKED;
        }
        int32_t offset = 0;
        // Finds the first marked day within seven days of the start; with no day marked, nothing
        // is produced.
        while (offset < DAYS_PER_WEEK && !marked[plusDays(start_, offset).getDayOfWeek()]) {
            ++offset;
        }
        if (offset == DAYS_PER_WEEK) {
            return;
        }
        const CICalendarDateTime anchor = plusDays(start_, offset);
        const int64_t block = static_cast<int64_t>(DAYS_PER_WEEK) * interval_;
        const int64_t behind = dayNumber(low_) - dayNumber(anchor);
        // Rounded down to a whole block, since low may fall inside a block whose later days still
        // count: interval 2 gives block 14, and behind 20 gives skipped 14.
        const int64_t skipped = behind <= 0 ? 0 : behind / block * block;
        const int64_t last = dayNumber(high_);
        if (dayNumber(anchor) + skipped > last) {
            return;
        }
        for (CICalendarDateTime first = plusDays(anchor, skipped);;
             first = plusDays(first, block)) {
            CICalendarDateTime date = first;
            // Days before low inside the first block are dropped by record.
            for (int32_t day = 0; day < DAYS_PER_WEEK && dayNumber(date) <= last; ++day) {
                if (marked[date.getDayOfWeek()]) {
                    record(date);
                }
                date = plusDays(date, 1);
            }
            if (dayNumber(first) + block > last) {
                return;
            }
        }
    }

    // Every interval months from the start's month: the start's day, or one weekday of one
    // week of the month.
    void monthly() {
        // A non-empty weekday text switches from the start's day of the month to the nth weekday
        // of the month.
        const bool byWeekday = !schedule_.getEveryWeekDay().empty();
        int32_t week = 0;
        // Monday is used when the mask is not seven long or marks no day.
        int32_t target = weekdayOfPosition(0);
        if (byWeekday) {
            week = positiveNumber(schedule_.getEveryWeek());
            if (week == 0 || (week > FIFTH_WEEK_OF_MONTH && week != LAST_WEEK_OF_MONTH)) {
                return;
            }
            const std::string& mask = schedule_.getEveryWeekDay();
            const size_t position = mask.find(MARKED);
            if (mask.size() == DAYS_PER_WEEK && position != std::string::npos) {
                // Only the first marked weekday is used.
                target = weekdayOfPosition(position);
            }
        }
        const auto monthIndex = [](const CICalendarDateTime& date) {
            // Months counted from year 0, so stepping by interval crosses years.
            return static_cast<int64_t>(date.year) * MONTHS_PER_YEAR + date.month - 1;
        };
        const int64_t startIndex = monthIndex(start_);
        const int64_t behind = monthIndex(low_) - startIndex;
        // Rounded down to a multiple of interval, so the months stay in step with the start's
        // month.
        const int64_t skipped = behind <= 0 ? 0 : behind / interval_ * interval_;
        const int64_t lastIndex = monthIndex(high_);
        for (int64_t index = startIndex + skipped; index <= lastIndex; index += interval_) {
            const auto year = static_cast<int32_t>(index / MONTHS_PER_YEAR);
            const auto month = static_cast<int32_t>(index % MONTHS_PER_YEAR + 1);
            const int32_t length = iCal::getDaysInMonth(month, year);
            int32_t day = 0;
            if (!byWeekday) {
                day = start_.day;
            } else if (week == LAST_WEEK_OF_MONTH) {
                const int32_t lastWeekday = dateOf(year, month, length).getDayOfWeek();
                // Steps back from the last day to the target weekday: last day Wednesday (3) and
                // target Monday (1) give length - 2.
                day = length - (lastWeekday - target + DAYS_PER_WEEK) % DAYS_PER_WEEK;
            } else {
                const int32_t firstWeekday = dateOf(year, month, 1).getDayOfWeek();
                // The month's first target weekday plus whole weeks: first day Thursday (4),
                // target Monday (1) and week 2 give 1 + 4 + 7 = 12.
                day = 1 + (target - firstWeekday + DAYS_PER_WEEK) % DAYS_PER_WEEK +
                      DAYS_PER_WEEK * (week - 1);
            }
            // Months too short for the day, such as day 31 or a missing fifth week, are skipped
            // and not moved.
            if (day <= length) {
                record(dateOf(year, month, day));
            }
        }
    }

    // Every interval years on the start's month and day.
    void yearly() {
        // Only the year decides the skip; record drops days outside the window in the edge years.
        const int64_t behind = static_cast<int64_t>(low_.year) - start_.year;
        const int64_t skipped = behind <= 0 ? 0 : behind / interval_ * interval_;
        for (int64_t year = start_.year + skipped; year <= high_.year; year += interval_) {
            const auto y = static_cast<int32_t>(year);
            // A start on 29 February yields days only in leap years.
            if (start_.day <= iCal::getDaysInMonth(start_.month, y)) {
                record(dateOf(y, start_.month, start_.day));
            }
        }
    }

    // Held by reference, so the schedule must outlive the Expansion; expandRepeatDates uses it
    // within one expression.
    const Qmsy::Entity::HvTSchUser& schedule_;
    const CICalendarDateTime start_;
    const CICalendarDateTime low_;
    const CICalendarDateTime high_;
    const int32_t interval_;
    std::set<std::string> dates_;
};

}  // namespace

bool isDateText(const std::string& text) {
    // Exactly eight digits read as yyyymmdd, with a year from 1000 to 9999 and a day that exists
    // in its month.
    if (text.size() != 8 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    const int32_t year = std::stoi(text.substr(0, 4));
    const int32_t month = std::stoi(text.substr(4, 2));
    const int32_t day = std::stoi(text.substr(6, 2));
    return year >= MIN_YEAR && year <= MAX_YEAR && month >= 1 && month <= MONTHS_PER_YEAR &&
           day >= 1 && day <= iCal::getDaysInMonth(month, year);
}

std::set<std::string> expandRepeatDates(const Qmsy::Entity::HvTSchUser& schedule,
                                        const std::string& first, const std::string& last) {
    CICalendarDateTime start;
    CICalendarDateTime end;
    // An interval that is not a whole number above 0 stops the expansion.
    const int32_t interval = positiveNumber(schedule.getInterval());
    if (!readDate(schedule.getStartDate(), start) || !readDate(schedule.getEndDate(), end) ||
        !schedule.isPeriodicRepeat() || interval == 0) {
        return {};
    }
    CICalendarDateTime low = start;
    CICalendarDateTime high = end;
    CICalendarDateTime bound;
    // The bounds only narrow the schedule's own range; an unreadable bound is ignored.
    if (readDate(first, bound) && keyOf(bound) > keyOf(low)) {
        low = bound;
    }
    if (readDate(last, bound) && keyOf(bound) < keyOf(high)) {
        high = bound;
    }
    // A window that misses the schedule's range gives no days.
    if (keyOf(low) > keyOf(high)) {
        return {};
    }
    return Expansion(schedule, start, low, high, interval).run();
}

}  // namespace Qmsy::API::detail
