/*
 * Checks CybozuSchedules as a map of schedules keyed by id text: iteration in byte order of the
 * keys, a repeated id keeping its first schedule, and the stream output listing the date bounds,
 * the sorted repeated ids and the count, which clear returns to its empty form.
 */
#include "client/cybozu/entity/CybozuSchedules.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using Qmsy::Entity::CybozuSchedule;
using Qmsy::Entity::CybozuSchedules;

std::shared_ptr<CybozuSchedule> schedule(const std::string& id, const std::string& plan) {
    auto made = std::make_shared<CybozuSchedule>();
    made->setId(id);
    made->setPlan(plan);
    return made;
}

std::string text(const CybozuSchedules& list) {
    std::ostringstream out;
    out << list;
    return out.str();
}

TEST(CybozuSchedulesTest, SchedulesByIdInByteOrderTheFirstOfAnIdKept) {
    CybozuSchedules list;
    EXPECT_EQ("{startDateMin=, endDateMax=, repeatedScheduleIds={}, numberOfSchedules=0}",
              text(list));
    list.add(schedule("9", "first nine"));
    list.add(schedule("10", "ten"));
    list.add(schedule("9", "second nine"));
    std::vector<std::string> order;
    for (const auto& entry : list.getSchedules()) {
        order.push_back(entry.first);
    }
    // "10" comes before "9" because keys compare as strings and '1' is below '9'.
    EXPECT_EQ((std::vector<std::string>{"10", "9"}), order);
    EXPECT_EQ("first nine", list.getSchedules().at("9")->getPlan());

    list.getRepeatedScheduleIds().insert("b");
    list.getRepeatedScheduleIds().insert("a");
    list.setStartDateMin("20130401");
    list.setEndDateMax("20130630");
    EXPECT_EQ(
        "{startDateMin=20130401, endDateMax=20130630, repeatedScheduleIds={a,b}, "
        "numberOfSchedules=2}",
        text(list));

    // clear resets the bounds and repeated ids as well as the schedules, since the text equals a
    // fresh list's.
    list.clear();
    EXPECT_EQ(text(CybozuSchedules()), text(list));
}

}  // namespace
