// To-dos: due dates, status words and their setters, the state and text against today, list order.
#include "ical/CICalendarVToDo.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "ical/CICalendarComponentExpanded.h"
#include "tests/ical/ComponentTestSupport.h"

namespace {

using iCal::CICalendarComponentExpanded;
using iCal::CICalendarDateTime;
using iCal::CICalendarVToDo;
using QmsyTest::at;
using QmsyTest::FixedClock;

// Returns a to-do read from the given property lines, owned by the caller through the unique_ptr.
std::unique_ptr<CICalendarVToDo> todoFrom(std::initializer_list<const char*> lines) {
    return QmsyTest::componentFrom<CICalendarVToDo>(0, lines);
}

// The clock at noon UTC of 15 March 2024: that is the local date in every zone
// within eleven hours of UTC.
const char* const NOON = "20240315T120000Z";

TEST(CICalendarVToDoTest, DueDateFieldsAndStatusWords) {
    const struct {
        const char* line1;
        const char* line2;
        bool hasDue;
        const char* due;
    } dues[] = {
        {"DTSTART:20240101T090000", "DUE:20240105T170000", true, "20240105T170000"},
        {"DTSTART:20240101T090000", "DURATION:P2D", true, "20240103T090000"},
        {"DTSTART:20240101T090000", "DTEND:20240102T090000", false, ""},
        {"DTSTART:20240101T090000", "X-NONE:x", false, ""},
    };
    // A DURATION gives the due date as DTSTART plus it: 9:00 on 1 January plus two days is 9:00 on
    // 3 January. DTEND is not taken as a due date, and with neither DUE nor DURATION hasEnd is
    // false.
    for (const auto& c : dues) {
        auto todo = todoFrom({"UID:t", c.line1, c.line2});
        EXPECT_EQ(c.hasDue, todo->hasEnd()) << c.line2;
        if (c.hasDue) {
            EXPECT_EQ(c.due, todo->getEnd().toText());
        }
    }

    const struct {
        const char* line;
        int status;
    } words[] = {
        {"STATUS:NEEDS-ACTION", CICalendarVToDo::STATUS_NEEDS_ACTION},
        {"STATUS:IN-PROCESS", CICalendarVToDo::STATUS_IN_PROCESS},
        {"STATUS:COMPLETED", CICalendarVToDo::STATUS_COMPLETED},
        {"STATUS:CANCELLED", CICalendarVToDo::STATUS_CANCELLED},
        {"STATUS:completed", CICalendarVToDo::STATUS_NONE},
        {"STATUS:TENTATIVE", CICalendarVToDo::STATUS_NONE},
    };
    // Status words are matched exactly: a lower-case word, or one outside the to-do's four, reads
    // as STATUS_NONE.
    for (const auto& c : words) {
        EXPECT_EQ(c.status, todoFrom({"UID:t", c.line})->getStatus()) << c.line;
    }

    // An override's own DURATION gives its due date, not its master's DUE.
    auto series =
        todoFrom({"UID:s", "DTSTART:20240101T090000", "DUE:20240101T170000", "RRULE:FREQ=DAILY"});
    auto moved = todoFrom(
        {"UID:s", "RECURRENCE-ID:20240103T090000", "DTSTART:20240103T100000", "DURATION:PT2H"});
    // With the master set, the override's own DTSTART of 10:00 plus PT2H gives 12:00 rather than
    // the master's 17:00 DUE.
    moved->setMaster(series.get());
    EXPECT_TRUE(moved->hasEnd());
    EXPECT_EQ("20240103T120000", moved->getEnd().toText());

    auto todo = todoFrom({"UID:t", "PRIORITY:3", "PERCENT-COMPLETE:40",
                          "COMPLETED:20240102T100000Z", "STATUS:IN-PROCESS"});
    EXPECT_EQ(3, todo->getPriority());
    EXPECT_EQ(40, todo->getPercentComplete());
    EXPECT_TRUE(todo->hasCompleted());
    EXPECT_EQ("20240102T100000Z", todo->getCompleted().toText());
    // clone returns the base type; the cast holds because the copy is a to-do, and every parsed
    // field checked above comes across.
    std::unique_ptr<iCal::CICalendarComponent> copy = todo->clone();
    auto& copied = static_cast<CICalendarVToDo&>(*copy);
    EXPECT_EQ(3, copied.getPriority());
    EXPECT_EQ(40, copied.getPercentComplete());
    EXPECT_EQ(CICalendarVToDo::STATUS_IN_PROCESS, copied.getStatus());
    EXPECT_TRUE(copied.hasCompleted());
}

TEST(CICalendarVToDoTest, StatusSetters) {
    auto todo = todoFrom({"UID:t", "STATUS:IN-PROCESS"});
    // Setting STATUS_NONE still writes a STATUS property, as NEEDS-ACTION.
    todo->setStatus(CICalendarVToDo::STATUS_NONE);
    EXPECT_EQ(CICalendarVToDo::STATUS_NONE, todo->getStatus());
    EXPECT_EQ("STATUS:NEEDS-ACTION\r\n",
              QmsyTest::written(todo->getProperties().find("STATUS")->second));

    {
        // Each FixedClock lasts to the end of its block, so the two calls see different times.
        FixedClock clock("20240310T080000Z");
        todo->setStatus(CICalendarVToDo::STATUS_COMPLETED);
    }
    {
        FixedClock later("20240311T080000Z");
        // A second COMPLETED status under a later clock keeps the first completion time, 10 March,
        // rather than taking 11 March.
        todo->setStatus(CICalendarVToDo::STATUS_COMPLETED);
    }
    EXPECT_TRUE(todo->hasCompleted());
    EXPECT_EQ("20240310T080000Z", todo->getCompleted().toText());
    EXPECT_EQ("COMPLETED:20240310T080000Z\r\n",
              QmsyTest::written(todo->getProperties().find("COMPLETED")->second));
    EXPECT_EQ("STATUS:COMPLETED\r\n",
              QmsyTest::written(todo->getProperties().find("STATUS")->second));

    // Leaving the completed status removes the COMPLETED property and replaces the STATUS line
    // instead of adding one.
    todo->setStatus(CICalendarVToDo::STATUS_IN_PROCESS);
    EXPECT_FALSE(todo->hasCompleted());
    EXPECT_FALSE(todo->hasProperty("COMPLETED"));
    EXPECT_EQ(1u, todo->countProperty("STATUS"));

    // setCompleted leaves the status as it was; the time is written with a trailing Z and its
    // clock digits unchanged.
    todo->setCompleted(at("20240312T093000"));
    EXPECT_EQ(CICalendarVToDo::STATUS_IN_PROCESS, todo->getStatus());
    EXPECT_EQ("20240312T093000Z", todo->getCompleted().toText());
    EXPECT_EQ("COMPLETED:20240312T093000Z\r\n",
              QmsyTest::written(todo->getProperties().find("COMPLETED")->second));
}

TEST(CICalendarVToDoTest, DueStateAndTextAgainstToday) {
    FixedClock clock(NOON);
    // Every count in the table is taken from 15 March, so the clock is checked first.
    ASSERT_EQ("20240315", iCal::CICalendarClock::today().toText());
    // Due dates more than a week off, or a whole number of weeks, are shown as a locale date, so
    // those expected texts are built the same way.
    const std::string in14 = at("20240329").getLocaleDate(2);
    const std::string in7 = at("20240322").getLocaleDate(2);
    const std::string in8 = at("20240323").getLocaleDate(2);
    const struct {
        const char* line;
        int state;
        std::string text;
    } cases[] = {
        {"X-NONE:x", CICalendarVToDo::DUE_NOW, "Not Completed"},
        {"DUE;VALUE=DATE:20240315", CICalendarVToDo::DUE_NOW, "Due today"},
        {"DUE:20240315T000000", CICalendarVToDo::DUE_NOW, "Due today"},
        {"DUE:20240315T235959", CICalendarVToDo::DUE_NOW, "Due today"},
        {"DUE:20240316T090000", CICalendarVToDo::DUE_LATER, "Due: 1 days"},
        {"DUE:20240318T050000", CICalendarVToDo::DUE_LATER, "Due: 3 days"},
        {"DUE;VALUE=DATE:20240321", CICalendarVToDo::DUE_LATER, "Due: 6 days"},
        {"DUE:20240322T050000", CICalendarVToDo::DUE_LATER, "Due: 7 days"},
        // A whole number of weeks has no days part; more than seven days neither.
        {"DUE;VALUE=DATE:20240322", CICalendarVToDo::DUE_LATER, "Due: " + in7},
        {"DUE;VALUE=DATE:20240329", CICalendarVToDo::DUE_LATER, "Due: " + in14},
        {"DUE;VALUE=DATE:20240323", CICalendarVToDo::DUE_LATER, "Due: " + in8},
        {"DUE;VALUE=DATE:20240314", CICalendarVToDo::OVERDUE, "Overdue: 1 days"},
        {"DUE:20240314T150000", CICalendarVToDo::OVERDUE, "Overdue: 1 days"},
        {"DUE:20240314T000000", CICalendarVToDo::OVERDUE, "Overdue: 1 days"},
        {"DUE;VALUE=DATE:20240309", CICalendarVToDo::OVERDUE, "Overdue: 6 days"},
        {"DUE;VALUE=DATE:20240308", CICalendarVToDo::OVERDUE, "Overdue: 1 weeks"},
        {"DUE:20240308T230000", CICalendarVToDo::OVERDUE, "Overdue: 1 weeks"},
        {"DUE;VALUE=DATE:20240307", CICalendarVToDo::OVERDUE, "Overdue: 8 days"},
        {"DUE;VALUE=DATE:20240301", CICalendarVToDo::OVERDUE, "Overdue: 2 weeks"},
    };
    // A DATE-TIME at any hour of today counts as today, and the counts go by calendar dates: 9:00
    // tomorrow is 1 day, and both 00:00 and 15:00 yesterday are 1 day overdue. Overdue by exactly
    // 7 or 14 days reads in weeks, by 6 or 8 days in days.
    for (const auto& c : cases) {
        auto todo = todoFrom({"UID:t", c.line});
        EXPECT_EQ(c.state, todo->getDueState()) << c.line;
        EXPECT_EQ(c.text, todo->getStatusText()) << c.line;
    }

    const struct {
        const char* status;
        const char* completed;
        int state;
        std::string text;
    } done[] = {
        {"STATUS:COMPLETED", "COMPLETED:20240301T100000Z", CICalendarVToDo::DONE,
         "Completed: " + at("20240301").getLocaleDate(2)},
        {"STATUS:COMPLETED", "X-NONE:x", CICalendarVToDo::DONE, "Completed"},
        {"STATUS:CANCELLED", "X-NONE:x", CICalendarVToDo::CANCELLED, "Cancelled"},
    };
    // Each of these was due on 1 March, two weeks before today, yet the status decides: DONE or
    // CANCELLED, not OVERDUE; a completed to-do without COMPLETED shows no date.
    for (const auto& c : done) {
        auto todo = todoFrom({"UID:t", "DUE;VALUE=DATE:20240301", c.status, c.completed});
        EXPECT_EQ(c.state, todo->getDueState()) << c.status;
        EXPECT_EQ(c.text, todo->getStatusText()) << c.status << " " << c.completed;
    }
}

TEST(CICalendarVToDoTest, ListOrder) {
    FixedClock clock(NOON);
    struct Item {
        std::unique_ptr<CICalendarVToDo> todo;
        std::shared_ptr<CICalendarComponentExpanded> instance;
    };
    // Each item keeps its to-do and an expanded instance built from the raw pointer; moving the
    // unique_ptr when the Item is returned does not move the to-do itself, so that pointer stays
    // valid while the Item lives.
    auto item = [](std::initializer_list<const char*> lines) {
        Item result{todoFrom(lines), nullptr};
        result.instance = std::make_shared<CICalendarComponentExpanded>(result.todo.get());
        return result;
    };
    const Item none = item({"UID:a", "DTSTART:20240301T090000"});
    const Item needsP0 = item({"UID:b", "STATUS:NEEDS-ACTION", "DTSTART:20240302T090000"});
    const Item needsP1 =
        item({"UID:c", "STATUS:NEEDS-ACTION", "PRIORITY:1", "DTSTART:20240101T090000"});
    const Item inProcess = item({"UID:d", "STATUS:IN-PROCESS"});
    const Item completedEarly = item({"UID:e", "STATUS:COMPLETED", "COMPLETED:20240301T100000Z"});
    const Item completedLate = item({"UID:f", "STATUS:COMPLETED", "COMPLETED:20240310T100000Z"});
    const Item cancelledEarly = item({"UID:g", "STATUS:CANCELLED", "DTSTART:20240101T090000"});
    const Item cancelledLate = item({"UID:h", "STATUS:CANCELLED", "DTSTART:20240201T090000"});
    // Priority 9 here shows that being due today outranks priority.
    const Item dueToday = item({"UID:i", "DUE;VALUE=DATE:20240315", "PRIORITY:9"});
    const Item dueLater = item({"UID:j", "DUE;VALUE=DATE:20240320"});
    const Item dueMuchLater = item({"UID:k", "DUE;VALUE=DATE:20240330"});

    const struct {
        const Item& a;
        const Item& b;
        bool less;
        const char* why;
    } cases[] = {
        {none, needsP1, true, "no status counts as needs-action; priority 0 before 1"},
        {needsP0, needsP1, true, "priority 0 before 1"},
        {needsP1, needsP0, false, "priority 0 before 1"},
        {none, needsP0, true, "equal priorities: the earlier start"},
        {needsP1, inProcess, true, "needs-action before in-process"},
        {inProcess, completedEarly, true, "in-process before completed"},
        {completedEarly, cancelledLate, true, "completed before cancelled"},
        {completedLate, completedEarly, true, "the later completion first"},
        {cancelledLate, cancelledEarly, true, "the later start first"},
        {dueToday, none, true, "due today before no due date"},
        {none, dueToday, false, "due today before no due date"},
        {none, dueLater, true, "no due date before one due later"},
        {dueLater, none, false, "no due date before one due later"},
        {dueLater, dueMuchLater, true, "the earlier due date first"},
        {dueToday, dueLater, true, "the earlier due date first, whatever the priority"},
    };
    // lessForList(a, b) is true when a is listed before b; some pairs are checked both ways, so
    // that an order that answers true for both is caught.
    for (const auto& c : cases) {
        EXPECT_EQ(c.less, CICalendarVToDo::lessForList(c.a.instance, c.b.instance)) << c.why;
    }
}

}  // namespace
