// Recurrence sets: included and excluded rules, dates and periods expanded together.
#include "ical/CICalendarRecurrenceSet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/CICalendarTimezoneStore.h"
#include "tests/ical/RecurrenceTestSupport.h"

namespace {

using iCal::CICalendarDateTime;
using iCal::CICalendarPeriod;
using iCal::CICalendarRecurrence;
using iCal::CICalendarRecurrenceSet;
using QmsyTest::at;
using QmsyTest::range;
using QmsyTest::rule;
using QmsyTest::texts;

// Runs the set's expansion for the given start and range and returns the instances as one
// space-separated text, the form the expected strings use; the expansion must also report success,
// so a set that gets cut short fails any test using this helper.
std::string expand(CICalendarRecurrenceSet& set, const std::string& start, const std::string& from,
                   const std::string& to) {
    std::vector<CICalendarDateTime> items;
    EXPECT_TRUE(set.expand(at(start), range(from, to), items));
    return texts(items);
}

TEST(CICalendarRecurrenceSetTest, ExclusionsAloneStillRecur) {
    CICalendarRecurrenceSet set;
    // An empty set has no recurrence, and getText gives the fixed "No Recurrence" for it.
    EXPECT_FALSE(set.hasRecurrence());
    EXPECT_EQ("No Recurrence", set.getText());
    set.exclusionDates.push_back(at("20240105T090000"));
    // One exclusion date is enough for hasRecurrence to be true, even though nothing is included.
    EXPECT_TRUE(set.hasRecurrence());
    // With nothing included, the start is the only instance; it stays because the exclusion falls
    // on the 5th.
    EXPECT_EQ("20240101T090000", expand(set, "20240101T090000", "20240101", "20240201"));
    // Here the start is the excluded date itself, so no instance is left.
    EXPECT_EQ("", expand(set, "20240105T090000", "20240101", "20240201"));
}

TEST(CICalendarRecurrenceSetTest, MergesSortsAndExcludes) {
    CICalendarRecurrenceSet set;
    set.rules.push_back(rule("FREQ=DAILY;COUNT=5"));
    set.rules.push_back(rule("FREQ=DAILY;INTERVAL=2;COUNT=3"));
    // Dates go in out of order; the result comes out sorted and merged with the rule instances,
    // and the 1st, given by both rules and a date, appears only once.
    set.dates.push_back(at("20240110T090000"));
    set.dates.push_back(at("20240101T090000"));
    set.dates.push_back(at("20240120T090000"));
    set.exclusionDates.push_back(at("20240103"));
    // With no COUNT and counted from the start, this rule gives the 1st, 5th, 9th and 13th; only
    // the 1st and 5th are instances to remove.
    set.exclusionRules.push_back(rule("FREQ=DAILY;INTERVAL=4"));
    set.exclusionPeriods.push_back(range("20240102T000000", "20240102T120000"));
    // 1-5 and 1, 3, 5 from the rules, 1 and 10 from the dates; EXDATE 3 (date only) drops
    // the timed 3rd; the exclusion rule drops 1 and 5, the exclusion period nothing (its
    // start is not an instance).
    EXPECT_EQ("20240102T090000 20240104T090000 20240110T090000",
              expand(set, "20240101T090000", "20240101", "20240115"));
    // A start outside the range is not an instance, whatever the rules give inside it.
    EXPECT_EQ("20240104T090000 20240110T090000",
              expand(set, "20240101T090000", "20240104", "20240115"));
}

TEST(CICalendarRecurrenceSetTest, PeriodsCountByTheirStartWhenTheyOverlap) {
    CICalendarRecurrenceSet set;
    set.periods.push_back(range("20231231T220000", "20240101T020000"));
    // This period ends exactly at the range's start, so it does not overlap the range and is not
    // returned. The first period is returned under its own start, 22:00 on 31 December, even
    // though that lies before the range.
    set.periods.push_back(range("20231231T200000", "20240101T000000"));
    set.periods.push_back(range("20240103T000000", "20240103T010000"));
    // Starts exactly at the range's end, so it is left out.
    set.periods.push_back(range("20240201T000000", "20240201T010000"));
    // The March start lies outside the range, so it adds no instance of its own.
    EXPECT_EQ("20231231T220000 20240103T000000",
              expand(set, "20240301T000000", "20240101T000000", "20240201T000000"));
}

TEST(CICalendarRecurrenceSetTest, MixedZonesSortAndMatchByComparison) {
    // A timezone store that gives Asia/Tokyo an offset of +9 hours and every other TZID zero, with
    // empty descriptors.
    class Tokyo : public iCal::CICalendarTimezoneStore {
      public:
        int32_t getTimezoneOffsetSeconds(const std::string& tzid,
                                         const CICalendarDateTime&) const override {
            return tzid == "Asia/Tokyo" ? 9 * 3600 : 0;
        }
        std::string getTimezoneDescriptor(const std::string&,
                                          const CICalendarDateTime&) const override {
            return "";
        }
    } store;
    // The model's own store comes back afterwards.
    const iCal::CICalendarTimezoneStore& modelStore = iCal::getTimezoneStore();
    // The store is process-wide, so the test installs it only for the expansion and puts the
    // previous one back before checking.
    iCal::setTimezoneStore(&store);
    CICalendarDateTime tokyo = at("20240102T090000");
    // Tokyo 09:00 on 2 January is 00:00Z that day.
    tokyo.timezone.tzid = "Asia/Tokyo";
    CICalendarRecurrenceSet set;
    // The dates are unsorted and mix UTC, zoned, floating and date-only values, so the order and
    // the duplicate check must compare across all four kinds.
    set.dates = {at("20240102T030000Z"), tokyo,          at("20240101T120000Z"),
                 at("20240102T010000"),  at("20240103"), at("20240103T100000")};
    set.exclusionDates = {at("20240102T000000Z")};
    std::vector<CICalendarDateTime> items;
    // The December start is outside the range and adds nothing.
    EXPECT_TRUE(
        set.expand(at("20231201T000000Z"), range("20240101T000000Z", "20240201T000000Z"), items));
    iCal::setTimezoneStore(&modelStore);
    // Tokyo 09:00 is 00:00Z, the instant excluded; the floating 01:00 sorts as 01:00Z; the
    // floating 10:00 of the 3rd equals the date-only 3rd that sorts before it.
    EXPECT_EQ("20240101T120000Z 20240102T010000 20240102T030000Z 20240103", texts(items));
}

TEST(CICalendarRecurrenceSetTest, TruncatesRulesDatesAndPeriodsButNotExclusions) {
    CICalendarRecurrenceSet set;
    set.rules.push_back(rule("FREQ=DAILY"));
    set.dates = {at("20240105T090000"), at("20240103T090000"), at("20240104T090000")};
    set.periods = {range("20240104T090000", "20240104T100000"),
                   range("20240105T090000", "20240105T100000")};
    set.exclusionDates = {at("20240110T090000")};
    set.exclusionRules.push_back(rule("FREQ=WEEKLY"));
    // Cuts the set at 4 January 09:00. The daily rule gets an UNTIL at its last instance before
    // that moment, and dates at or after it are dropped. Of the periods, the one starting exactly
    // at the moment stays and only the 5th goes.
    set.truncateBefore(at("20240101T090000"), at("20240104T090000"));
    // UNTIL is the 3rd at 09:00, the last instance before the moment, not the moment itself.
    EXPECT_EQ("FREQ=DAILY;UNTIL=20240103T090000", set.rules.front().getText());
    ASSERT_EQ(1u, set.dates.size());
    EXPECT_EQ("20240103T090000", set.dates.front().toText());
    ASSERT_EQ(1u, set.periods.size());
    EXPECT_EQ("20240104T090000", set.periods.front().start.toText());
    // Exclusion dates and exclusion rules are left untouched, even the date after the moment.
    EXPECT_EQ(1u, set.exclusionDates.size());
    EXPECT_EQ("FREQ=WEEKLY", set.exclusionRules.front().getText());
}

TEST(CICalendarRecurrenceSetTest, EqualityIgnoresOrder) {
    CICalendarRecurrenceSet a;
    // The BYDAY lists come in opposite orders in the two sets, and so do the rules and the
    // periods; none of this affects equality.
    a.rules = {rule("FREQ=DAILY"), rule("FREQ=WEEKLY;BYDAY=MO,TU")};
    a.dates = {at("20240101"), at("20240301T090000")};
    a.periods = {range("20240101T000000", "20240101T010000"),
                 range("20240101T000000", "20240101T020000")};
    CICalendarRecurrenceSet b;
    b.rules = {rule("FREQ=WEEKLY;BYDAY=TU,MO"), rule("FREQ=DAILY")};
    // The timed noon of 1 January in b matches the date-only 1 January in a here.
    b.dates = {at("20240301T090000"), at("20240101T120000")};
    b.periods = {range("20240101T000000", "20240101T020000"),
                 range("20240101T000000", "20240101T010000")};
    EXPECT_TRUE(a.equals(b));
    EXPECT_TRUE(b.equals(a));

    CICalendarRecurrenceSet c(b);
    // A third rule makes the rule counts differ.
    c.rules.push_back(rule("FREQ=DAILY"));
    EXPECT_FALSE(a.equals(c));
    c = b;
    EXPECT_TRUE(a.equals(c));
    // Exclusion dates take part in the comparison.
    c.exclusionDates.push_back(at("20240101"));
    EXPECT_FALSE(a.equals(c));
    c = b;
    // Periods compare by their ends as well as their starts.
    c.periods.back().end = at("20240101T030000");
    EXPECT_FALSE(a.equals(c));
    c = b;
    // Two copies of DAILY do not match DAILY plus WEEKLY, so rules are paired one to one, not
    // checked for membership.
    c.rules = {rule("FREQ=DAILY"), rule("FREQ=DAILY")};
    EXPECT_FALSE(a.equals(c));
}

TEST(CICalendarRecurrenceSetTest, TextAndShapes) {
    struct Case {
        std::vector<const char*> rules;
        bool exclusionDate;
        bool date;
        const char* text;
        bool simple;
        bool basic;
    };
    // What getText gives for anything beyond a single rule on its own.
    const char* const MULTIPLE = "Multiple recurrence rules, dates or exclusions";
    // An exclusion date changes the text but keeps the set simple and basic. An included date
    // beside a rule, or a second rule, makes it neither. An invalid rule is written back as given.
    const Case cases[] = {
        {{}, false, false, "No Recurrence", true, true},
        {{"FREQ=WEEKLY;COUNT=2"}, false, false, "FREQ=WEEKLY;COUNT=2", true, true},
        {{"FREQ=WEEKLY;COUNT=2"}, true, false, MULTIPLE, true, true},
        {{"FREQ=MONTHLY;BYDAY=-2SU"}, false, false, "FREQ=MONTHLY;BYDAY=-2SU", false, true},
        {{"FREQ=MONTHLY;BYDAY=1MO,2TU"}, false, false, "FREQ=MONTHLY;BYDAY=1MO,2TU", false, false},
        {{"FREQ=DAILY"}, false, true, MULTIPLE, false, false},
        {{"FREQ=DAILY", "FREQ=WEEKLY"}, false, false, MULTIPLE, false, false},
        {{"FREQ=NEVER"}, false, false, "FREQ=NEVER", false, false},
        {{}, true, false, MULTIPLE, true, true},
    };
    for (const Case& c : cases) {
        CICalendarRecurrenceSet set;
        for (const char* text : c.rules) {
            set.rules.push_back(rule(text));
        }
        if (c.exclusionDate) {
            set.exclusionDates.push_back(at("20240101"));
        }
        if (c.date) {
            set.dates.push_back(at("20240101"));
        }
        EXPECT_EQ(c.text, set.getText()) << c.text;
        EXPECT_EQ(c.simple, set.isSimple()) << c.text;
        EXPECT_EQ(c.basic, set.isBasicPattern()) << c.text;
    }
}

TEST(CICalendarRecurrenceSetTest, CopiesCarryTheRuleCaches) {
    CICalendarRecurrenceSet set;
    set.rules.push_back(rule("FREQ=DAILY;COUNT=2"));
    set.exclusionRules.push_back(rule("FREQ=WEEKLY;COUNT=2"));
    // Daily COUNT=2 gives the 1st and 2nd; weekly COUNT=2 removes the 1st and 8th, so only the 2nd
    // is left. The expansion fills both rule caches.
    EXPECT_EQ("20240102", expand(set, "20240101", "20240101", "20240201"));
    CICalendarRecurrenceSet copy;
    // assign copies the rules together with their filled caches.
    copy.assign(set);
    EXPECT_TRUE(copy.rules.front().isCacheValid());
    // Clearing the copy's caches empties those of its rules and its exclusion rules, but not the
    // original's.
    copy.clearCaches();
    EXPECT_FALSE(copy.rules.front().isCacheValid());
    EXPECT_FALSE(copy.exclusionRules.front().isCacheValid());
    EXPECT_TRUE(set.rules.front().isCacheValid());
}

TEST(CICalendarRecurrenceSetTest, ReportsARuleCutByTheInstanceLimit) {
    CICalendarRecurrenceSet set;
    set.rules.push_back(rule("FREQ=SECONDLY"));
    std::vector<CICalendarDateTime> items;
    // Two days of seconds would be 172,800 instances. The expansion stops at MAX_INSTANCES and
    // reports the cut by returning false, with exactly that many items kept.
    EXPECT_FALSE(
        set.expand(at("20240101T000000"), range("20240101T000000", "20240103T000000"), items));
    EXPECT_EQ(CICalendarRecurrence::MAX_INSTANCES, items.size());
}

}  // namespace
