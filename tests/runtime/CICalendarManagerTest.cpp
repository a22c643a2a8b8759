/*
 * Tests CICalendarManager, which holds a default timezone and registers itself so the static
 * getManager can return it. A new manager becomes the registered one, and destroying it
 * unregisters it, even when an older manager still exists. While a manager's default is UTC, a
 * newly built CICalendarTimezone is UTC too.
 */
#include "runtime/CICalendarManager.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace iCal;

TEST(CICalendarManagerTest, DefaultTimezoneNames) {
    CICalendarManager manager;
    EXPECT_EQ("", manager.getDefaultTimezoneName());

    // Only the exact text UTC sets the UTC flag and leaves tzid empty.
    manager.setDefaultTimezone("UTC");
    EXPECT_TRUE(manager.defaultTimezone.utc);
    EXPECT_EQ("", manager.defaultTimezone.tzid);
    EXPECT_EQ("UTC", manager.getDefaultTimezoneName());

    // Lowercase utc isn't recognised, so it is kept as an ordinary named tzid.
    manager.setDefaultTimezone("utc");
    EXPECT_FALSE(manager.defaultTimezone.utc);
    EXPECT_EQ("utc", manager.defaultTimezone.tzid);
    EXPECT_EQ("utc", manager.getDefaultTimezoneName());

    manager.setDefaultTimezone("");
    EXPECT_FALSE(manager.defaultTimezone.utc);
    EXPECT_EQ("", manager.getDefaultTimezoneName());
}

TEST(CICalendarManagerTest, NewestManagerIsRegisteredUntilDestroyed) {
    EXPECT_EQ(nullptr, CICalendarManager::getManager());
    {
        CICalendarManager first;
        first.setDefaultTimezone("UTC");
        EXPECT_EQ(&first, CICalendarManager::getManager());
        EXPECT_TRUE(CICalendarTimezone().utc);
        {
            CICalendarManager second;
            EXPECT_EQ(&second, CICalendarManager::getManager());
            // The new manager starts from the previous one's default zone.
            EXPECT_EQ("UTC", second.getDefaultTimezoneName());
        }
        // Destroying the newest manager leaves none registered; the outer manager doesn't return.
        EXPECT_EQ(nullptr, CICalendarManager::getManager());
    }
    EXPECT_EQ(nullptr, CICalendarManager::getManager());
    EXPECT_FALSE(CICalendarTimezone().utc);
}

TEST(CICalendarManagerTest, DestroyingAnOlderManagerKeepsTheNewerOneRegistered) {
    auto older = std::make_unique<CICalendarManager>();
    CICalendarManager newer;
    // The older manager is destroyed first, and the registration stays with the newer one.
    older.reset();
    EXPECT_EQ(&newer, CICalendarManager::getManager());
}

}  // namespace
