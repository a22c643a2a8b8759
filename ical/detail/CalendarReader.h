// The readers of iCalendar text: the states of one reading, apart from the calendar they fill.
#pragma once

#include <istream>
#include <memory>
#include <string>

namespace iCal {

class CICalendar;
class CICalendarComponent;
class CICalendarProperty;

namespace detail {

// The lines that open and close a calendar.
constexpr char BEGIN_CALENDAR[] = "BEGIN:VCALENDAR";
constexpr char END_CALENDAR[] = "END:VCALENDAR";

// Reads unfolded content lines into a calendar. Components begin and end at whole lines
// matched, case-sensitive, against the calendar's component registries and the open
// component's end delimiter; one level of nesting is recognised, and every other line is read
// as a property of what is open (lines that are no property, or read as a property named BEGIN
// or END, are dropped). What a whole calendar and one server resource read differently is
// left to the hooks of the two readers below. One object per reading; the calendar must
// outlive it.
class CalendarReader {
  public:
    CalendarReader(const CalendarReader&) = delete;
    CalendarReader& operator=(const CalendarReader&) = delete;
    virtual ~CalendarReader();

    // Reads until the input ends or fails, or a hook stops the reading. Components the store
    // or the parent refuses, and those whose end line never came, are deleted. Unless a
    // calendar property was refused, the calendar's VTIMEZONEs are then merged into the
    // time-zone calendar when mergesTimezones() says so (never into itself). True when a
    // "BEGIN:VCALENDAR" line was met and no calendar property was refused. Call once; never
    // throws on content.
    bool read(std::istream& input);

  protected:
    explicit CalendarReader(CICalendar& calendar);

    // A property read between the calendar's own lines (no BEGIN or END). False refuses it:
    // the reading stops at once.
    virtual bool takeCalendarProperty(CICalendarProperty& property) = 0;
    // "END:VCALENDAR" was read: true reads on (outside a calendar), false ends the reading.
    virtual bool endCalendar() = 0;
    // A top-level component has begun; it holds no property yet. Does nothing here.
    virtual void beginComponent(CICalendarComponent& component);
    // A component's end line came (top-level or nested), after its finalise and before it
    // goes to its store or parent. Does nothing here.
    virtual void endComponent(CICalendarComponent& component);
    // A top-level component about to be deleted: its store refused it, or the input ended
    // before its end line. Does nothing here.
    virtual void dropComponent(const CICalendarComponent& component);
    // Whether the zones go into the time-zone calendar once the input has ended; true here.
    virtual bool mergesTimezones() const;

    CICalendar& calendar_;

  private:
    enum class State { OUTSIDE, IN_CALENDAR, IN_COMPONENT, NESTED };
    // What a line read in a calendar leaves the reading to do.
    enum class Step { READ_ON, END, REFUSED };

    Step readInCalendar(const std::string& line);
    void readInComponent(const std::string& line);
    // The open component's end line came.
    void endCurrent();

    State state_;
    // The open component; while nested, its parent too.
    std::unique_ptr<CICalendarComponent> current_;
    std::unique_ptr<CICalendarComponent> parent_;
    // The store index of the open top-level component.
    int storeIndex_;
};

// CICalendar::parse: several VCALENDAR objects into the calendar, each finalised at its end
// line; VERSION and CALSCALE are checked (CICalendar::validateProperty), the fixed
// properties are not stored, the others are.
class WholeCalendarReader : public CalendarReader {
  public:
    explicit WholeCalendarReader(CICalendar& calendar);

  protected:
    bool takeCalendarProperty(CICalendarProperty& property) override;
    bool endCalendar() override;
};

// CICalendar::parseComponent: one server resource, up to its first "END:VCALENDAR". No
// calendar property is stored or checked; the latest METHOD goes, as
// X-QUENTARA-PRIVATE-METHOD, into every top-level component other than a VTIMEZONE that
// begins after it. Every component read gets the resource's name and entity tag. The zones
// are merged only when a top-level VTIMEZONE began.
class ResourceReader : public CalendarReader {
  public:
    // Both texts must outlive the reader.
    ResourceReader(CICalendar& calendar, const std::string& resourceName,
                   const std::string& entityTag);
    ~ResourceReader() override;

    // After read: the first top-level component other than a VTIMEZONE that began, when its
    // store took it (owned by the calendar); else null.
    CICalendarComponent* getResult() const { return result_; }

  protected:
    bool takeCalendarProperty(CICalendarProperty& property) override;
    bool endCalendar() override;
    void beginComponent(CICalendarComponent& component) override;
    void endComponent(CICalendarComponent& component) override;
    void dropComponent(const CICalendarComponent& component) override;
    bool mergesTimezones() const override;

  private:
    const std::string& resourceName_;
    const std::string& entityTag_;
    std::unique_ptr<CICalendarProperty> method_;
    CICalendarComponent* result_;
    bool timezoneRead_;
};

}  // namespace detail
}  // namespace iCal
