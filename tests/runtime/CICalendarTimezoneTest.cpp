/*
 * Tests CICalendarTimezone, which is UTC, a named zone given by tzid, or floating. A named zone
 * gets its offset and descriptor from the registered timezone store. A floating zone uses the
 * current manager's default zone, and a zone built while a manager exists takes that default as
 * its tzid. With no store and no manager every zone has offset 0, and only UTC has a descriptor.
 * CountingStore wraps the fixed test store and records each TZID it is asked about, so tests can
 * show which zones never reach the store.
 */
#include "runtime/CICalendarTimezone.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "runtime/CICalendarDateTime.h"
#include "runtime/CICalendarManager.h"
#include "runtime/CICalendarTimezoneStore.h"
#include "tests/runtime/DateTimeTestSupport.h"

namespace {

using namespace iCal;
using QmsyTest::makeZone;

// Counts the TZIDs it is asked about.
class CountingStore : public QmsyTest::FixedTimezoneStore {
  public:
    int32_t getTimezoneOffsetSeconds(const std::string& tzid,
                                     const CICalendarDateTime& dateTime) const override {
        // Bumps the count for the TZID before passing the call on, so asked records how often each
        // name was looked up.
        ++asked[tzid];
        return FixedTimezoneStore::getTimezoneOffsetSeconds(tzid, dateTime);
    }
    std::string getTimezoneDescriptor(const std::string& tzid,
                                      const CICalendarDateTime& dateTime) const override {
        ++asked[tzid];
        return FixedTimezoneStore::getTimezoneDescriptor(tzid, dateTime);
    }
    // mutable because the overridden lookups are const.
    mutable std::map<std::string, int32_t> asked;
};

TEST(CICalendarTimezoneTest, WithoutManagerNewZonesAreFloatingAndUnknownZonesHaveNoOffset) {
    const CICalendarDateTime when(2024, 5, 5, 12, 0, 0);
    const CICalendarTimezone floating;
    EXPECT_FALSE(floating.utc);
    EXPECT_EQ("", floating.tzid);
    EXPECT_EQ(0, floating.getOffsetSeconds(when));
    EXPECT_EQ("", floating.getDescriptor(when));

    const CICalendarTimezone tokyo = makeZone(false, "Asia/Tokyo");
    EXPECT_EQ(0, tokyo.getOffsetSeconds(when));
    EXPECT_EQ("", tokyo.getDescriptor(when));

    const CICalendarTimezone utc = makeZone(true, "");
    EXPECT_EQ(0, utc.getOffsetSeconds(when));
    EXPECT_EQ("(UTC)", utc.getDescriptor(when));
}

// equals treats a floating zone (no UTC flag, empty tzid) as matching any zone. UTC zones match
// each other whatever their tzid. Named zones match only on an exact, case-sensitive tzid, so a
// longer name such as Asia/Tokyo2 is different.
TEST(CICalendarTimezoneTest, Equals) {
    const CICalendarTimezone floating = makeZone(false, "");
    const CICalendarTimezone utc = makeZone(true, "");
    const CICalendarTimezone utcWithName = makeZone(true, "ignored");
    const CICalendarTimezone tokyo = makeZone(false, "Asia/Tokyo");
    const CICalendarTimezone lowerTokyo = makeZone(false, "asia/tokyo");
    const CICalendarTimezone prefix = makeZone(false, "Asia/Tokyo2");
    const struct {
        const CICalendarTimezone& a;
        const CICalendarTimezone& b;
        bool equal;
        const char* label;
    } cases[] = {
        {floating, utc, true, "floating-utc"},      {utc, floating, true, "utc-floating"},
        {floating, tokyo, true, "floating-named"},  {tokyo, floating, true, "named-floating"},
        {utc, tokyo, false, "utc-named"},           {tokyo, utc, false, "named-utc"},
        {utc, utcWithName, true, "utc-utc"},        {tokyo, tokyo, true, "same name"},
        {tokyo, lowerTokyo, false, "case differs"}, {tokyo, prefix, false, "longer name"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.equal, c.a.equals(c.b)) << c.label;
    }
}

TEST(CICalendarTimezoneTest, NamedZonesAskTheRegisteredStore) {
    CountingStore store;
    QmsyTest::TimezoneStoreRegistration registration(store);
    const CICalendarDateTime winter(2024, 1, 15, 12, 0, 0);
    const CICalendarDateTime summer(2024, 7, 15, 12, 0, 0);
    EXPECT_EQ(9 * 3600, makeZone(false, "Asia/Tokyo").getOffsetSeconds(winter));
    EXPECT_EQ("(JST)", makeZone(false, "Asia/Tokyo").getDescriptor(winter));
    // Europe/Test gives 3600 in January and 7200 in July, so the store is asked with the date-time
    // as well as the name.
    EXPECT_EQ(3600, makeZone(false, "Europe/Test").getOffsetSeconds(winter));
    EXPECT_EQ(7200, makeZone(false, "Europe/Test").getOffsetSeconds(summer));
    // Store lookups are case-sensitive, and a spelling the store doesn't know gives 0.
    EXPECT_EQ(0, makeZone(false, "asia/tokyo").getOffsetSeconds(winter));
    // The UTC flag overrides any tzid: offset 0 and the fixed (UTC) descriptor.
    EXPECT_EQ("(UTC)", makeZone(true, "Asia/Tokyo").getDescriptor(winter));
    EXPECT_EQ(0, makeZone(true, "Asia/Tokyo").getOffsetSeconds(winter));

    // UTC and a floating zone without a manager never reach the store.
    store.asked.clear();
    makeZone(true, "").getOffsetSeconds(winter);
    makeZone(false, "").getOffsetSeconds(winter);
    makeZone(false, "").getDescriptor(winter);
    EXPECT_TRUE(store.asked.empty());
}

TEST(CICalendarTimezoneTest, FloatingZonesUseTheManagersDefaultZone) {
    CountingStore store;
    QmsyTest::TimezoneStoreRegistration registration(store);
    const CICalendarDateTime when(2024, 1, 15, 12, 0, 0);
    // Built before the manager, so it shows the manager's effect on an existing zone.
    CICalendarTimezone floating;
    {
        CICalendarManager manager;
        manager.setDefaultTimezone("Asia/Tokyo");
        // While the manager lives, the floating zone resolves through its Asia/Tokyo default.
        EXPECT_EQ(9 * 3600, floating.getOffsetSeconds(when));
        EXPECT_EQ("(JST)", floating.getDescriptor(when));
        const CICalendarTimezone fresh;
        // A zone built while the manager exists copies its default name.
        EXPECT_EQ("Asia/Tokyo", fresh.tzid);
        EXPECT_FALSE(fresh.utc);
    }
    // Once the manager is destroyed, the floating zone has no default and falls back to 0.
    EXPECT_EQ(0, floating.getOffsetSeconds(when));
    EXPECT_EQ("", CICalendarTimezone().tzid);
}

}  // namespace
