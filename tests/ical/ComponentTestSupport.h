// Small concrete components for the tests of the component base (an event-like container that
// takes alarms, a journal-like one that takes nothing, an alarm that records its notices), and
// helpers that fill real components and fix the model's clock.
#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>

#include "ical/CICalendarClock.h"
#include "ical/CICalendarComponent.h"
#include "ical/CICalendarProperty.h"
#include "runtime/CICalendarDateTime.h"
#include "tests/ical/RecurrenceTestSupport.h"

namespace QmsyTest {

// The fixed texts of one component kind.
struct ComponentKind {
    int type;
    std::string begin;
    std::string end;
    std::string mime;
};

// A concrete component of any kind; takes sub-components of type `acceptedSubType`
// (none when negative).
class TestComponent : public iCal::CICalendarComponent {
  public:
    TestComponent(unsigned long calendarRef, const ComponentKind& kind, int acceptedSubType)
        : CICalendarComponent(calendarRef), kind_(kind), acceptedSubType_(acceptedSubType) {}

    std::unique_ptr<iCal::CICalendarComponent> clone() const override {
        return std::make_unique<TestComponent>(*this);
    }
    int getType() const override { return kind_.type; }
    const std::string& getBeginDelimiter() const override { return kind_.begin; }
    const std::string& getEndDelimiter() const override { return kind_.end; }
    const std::string& getMimeComponentName() const override { return kind_.mime; }
    bool addSubComponent(std::unique_ptr<iCal::CICalendarComponent>& component) override {
        if (component && acceptedSubType_ >= 0 && component->getType() == acceptedSubType_) {
            return takeSubComponent(component);
        }
        return false;
    }

    // Reads each line as a property (the lines must read), then finalises.
    void read(std::initializer_list<const char*> lines) {
        for (const char* line : lines) {
            iCal::CICalendarProperty property;
            if (property.parse(line)) {
                addProperty(property);
            } else {
                ADD_FAILURE() << "does not read: " << line;
            }
        }
        finalise();
    }

    std::string text(bool withPrivate) {
        std::ostringstream os;
        generate(os, withPrivate);
        return os.str();
    }

  private:
    ComponentKind kind_;
    int acceptedSubType_;
};

// An alarm whose change touches nothing but a counter, as alarms do, and which
// tells a flag when it is deleted.
class TestAlarm : public TestComponent {
  public:
    explicit TestAlarm(unsigned long calendarRef, bool* deleted = nullptr)
        : TestComponent(calendarRef,
                        {iCal::CICalendarComponent::VALARM, "BEGIN:VALARM", "END:VALARM", ""}, -1),
          deleted_(deleted) {}
    TestAlarm(const TestAlarm& other)
        : TestComponent(other), changes(other.changes), deleted_(nullptr) {}
    ~TestAlarm() override {
        if (deleted_ != nullptr) {
            *deleted_ = true;
        }
    }

    std::unique_ptr<iCal::CICalendarComponent> clone() const override {
        return std::make_unique<TestAlarm>(*this);
    }
    void changed() override { ++changes; }

    int changes = 0;

  private:
    bool* deleted_;
};

inline std::unique_ptr<TestComponent> makeEvent(unsigned long calendarRef = 0) {
    return std::make_unique<TestComponent>(
        calendarRef,
        ComponentKind{iCal::CICalendarComponent::VEVENT, "BEGIN:VEVENT", "END:VEVENT", "vevent"},
        iCal::CICalendarComponent::VALARM);
}

inline std::unique_ptr<TestComponent> makeJournal(unsigned long calendarRef = 0) {
    return std::make_unique<TestComponent>(
        calendarRef,
        ComponentKind{iCal::CICalendarComponent::VJOURNAL, "BEGIN:VJOURNAL", "END:VJOURNAL",
                      "vjournal"},
        -1);
}

// The property read from `line`; a failed read is reported.
inline iCal::CICalendarProperty property(const std::string& line) {
    iCal::CICalendarProperty result;
    if (!result.parse(line)) {
        ADD_FAILURE() << "does not read: " << line;
    }
    return result;
}

// The text that generate writes for the property.
inline std::string written(iCal::CICalendarProperty property) {
    std::ostringstream os;
    property.generate(os);
    return os.str();
}

// Adds each line as a property of `component` (the lines must read), then finalises it.
inline void readInto(iCal::CICalendarComponentBase& component,
                     std::initializer_list<const char*> lines) {
    for (const char* line : lines) {
        component.addProperty(property(line));
    }
    component.finalise();
}

// A new component of class T of the calendar reference, filled from the lines and
// finalised.
template <typename T>
std::unique_ptr<T> componentFrom(unsigned long calendarRef,
                                 std::initializer_list<const char*> lines) {
    auto component = std::make_unique<T>(calendarRef);
    readInto(*component, lines);
    return component;
}

// The property lines the component writes.
inline std::string propertyText(iCal::CICalendarComponentBase& component) {
    std::ostringstream os;
    component.generateProperties(os);
    return os.str();
}

// Holds the model's clock at `seconds` since the epoch, or at a UTC date-time,
// while it lives.
class FixedClock {
  public:
    explicit FixedClock(std::time_t seconds) {
        iCal::CICalendarClock::setSource([seconds] { return seconds; });
    }
    explicit FixedClock(const std::string& utcText)
        : FixedClock(static_cast<std::time_t>(at(utcText).getPosixSeconds())) {}
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;
    ~FixedClock() { iCal::CICalendarClock::setSource(nullptr); }
};

}  // namespace QmsyTest
