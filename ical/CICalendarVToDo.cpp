/*
 * Implements the to-do component on top of the recurring component. finalise derives the due date
 * from DUE or DURATION and caches PRIORITY, STATUS, PERCENT-COMPLETE and COMPLETED in fields.
 * setStatus and setCompleted change those fields and rewrite the matching properties together.
 * getDueState and getStatusText judge the due date against CICalendarClock::today(), and
 * lessForList ranks expanded instances through the to-dos that own them. The constructor starts
 * the fields from defaults and the copy constructor copies them after the base part.
 */
#include "ical/CICalendarVToDo.h"

#include "ical/CICalendarClock.h"
#include "ical/CICalendarComponentExpanded.h"
#include "ical/detail/PropertyNames.h"

namespace iCal {

namespace {

using detail::COMPLETED;
using detail::DUE;
using detail::DURATION;
using detail::PERCENT_COMPLETE;
using detail::PRIORITY;
using detail::STATUS;

// The STATUS word written for a code.
const char* toDoStatusWord(int status) {
    // Code 0 (STATUS_NONE), code 1 and any unknown code such as 7 all produce "NEEDS-ACTION", so
    // only codes 2, 3 and 4 have words of their own.
    switch (status) {
        case CICalendarVToDo::STATUS_IN_PROCESS:
            return "IN-PROCESS";
        case CICalendarVToDo::STATUS_COMPLETED:
            return "COMPLETED";
        case CICalendarVToDo::STATUS_CANCELLED:
            return "CANCELLED";
        default:
            return "NEEDS-ACTION";
    }
}

// The date of `dateTime` (its fields as stored) as a date only in `zone`.
CICalendarDateTime dateOf(const CICalendarDateTime& dateTime, const CICalendarTimezone& zone) {
    // The time fields are dropped, not converted, so a due time of 23:30 on the 4th gives the 4th
    // at midnight in `zone`.
    CICalendarDateTime date(dateTime.year, dateTime.month, dateTime.day, 0, 0, 0, zone);
    date.dateOnly = true;
    return date;
}

const CICalendarVToDo& toDoOf(const std::shared_ptr<CICalendarComponentExpanded>& instance) {
    // The cast is not checked, so this is only called with instances whose owner is a to-do.
    return static_cast<const CICalendarVToDo&>(*instance->getOwner());
}

}  // namespace

CICalendarVToDo::CICalendarVToDo(unsigned long calendarRef)
    : CICalendarComponentRecur(calendarRef) {
    // Defaults: priority 0, no status code, percent 0, no completion time.
    clearFields();
}

CICalendarVToDo::CICalendarVToDo(const CICalendarVToDo& other) : CICalendarComponentRecur(other) {
    // The base copy has already run, so only the to-do's cached fields are copied here.
    copyFields(other);
}

CICalendarVToDo::~CICalendarVToDo() = default;

void CICalendarVToDo::clearFields() {
    priority_ = 0;
    status_ = STATUS_NONE;
    percentComplete_ = 0;
    completed_ = CICalendarDateTime();
    hasCompleted_ = false;
}

void CICalendarVToDo::copyFields(const CICalendarVToDo& other) {
    priority_ = other.priority_;
    status_ = other.status_;
    percentComplete_ = other.percentComplete_;
    completed_ = other.completed_;
    hasCompleted_ = other.hasCompleted_;
}

std::unique_ptr<CICalendarComponent> CICalendarVToDo::create(const unsigned long& calendarRef) {
    return std::make_unique<CICalendarVToDo>(calendarRef);
}

void CICalendarVToDo::finalise() {
    CICalendarComponentRecur::finalise();

    CICalendarDateTime due;
    CICalendarDuration duration;
    // An override's own DURATION wins over the DUE it would take from its master.
    if ((hasProperty(DUE) || !hasProperty(DURATION)) && loadDateTime(DUE, due)) {
        setEnd(due, true);
    } else if (loadDuration(DURATION, duration)) {
        // For example, DTSTART 09:00 with DURATION PT2H gives a due time of 11:00.
        setEnd(getStart() + duration, true);
    } else {
        // Without DUE or DURATION the base's end is passed back with false, so an end taken from
        // DTEND does not count as a due date.
        setEnd(getEnd(), false);
    }

    loadInteger(PRIORITY, priority_, CICalendarValue::INTEGER);
    std::string text;
    // The comparison is case-sensitive, so "in-process" matches no word and leaves status_ as it
    // was, which is STATUS_NONE after construction.
    if (loadText(STATUS, text)) {
        for (const int status :
             {STATUS_NEEDS_ACTION, STATUS_IN_PROCESS, STATUS_COMPLETED, STATUS_CANCELLED}) {
            if (text == toDoStatusWord(status)) {
                status_ = status;
            }
        }
    }
    loadInteger(PERCENT_COMPLETE, percentComplete_, CICalendarValue::INTEGER);
    // hasCompleted_ records whether the property loaded, so a default completed_ is not mistaken
    // for a real time.
    hasCompleted_ = loadDateTime(COMPLETED, completed_);
}

std::unique_ptr<CICalendarComponent> CICalendarVToDo::clone() const {
    return std::make_unique<CICalendarVToDo>(*this);
}

int CICalendarVToDo::getType() const {
    return VTODO;
}

const std::string& CICalendarVToDo::getBeginDelimiter() const {
    static const std::string text = "BEGIN:VTODO";
    return text;
}

const std::string& CICalendarVToDo::getEndDelimiter() const {
    static const std::string text = "END:VTODO";
    return text;
}

const std::string& CICalendarVToDo::getMimeComponentName() const {
    static const std::string text = "vtodo";
    return text;
}

bool CICalendarVToDo::addSubComponent(std::unique_ptr<CICalendarComponent>& component) {
    // Short-circuiting means a null or non-VALARM component never reaches takeSubComponent and the
    // call returns false.
    return component && component->getType() == VALARM && takeSubComponent(component);
}

void CICalendarVToDo::setStatus(int status) {
    // The early return means setting COMPLETED twice keeps the first completion time rather than
    // stamping it again.
    if (status == status_) {
        return;
    }
    status_ = status;
    removeProperties(STATUS);
    // Any change of status drops COMPLETED, so going from COMPLETED to IN_PROCESS also clears the
    // completion time.
    removeProperties(COMPLETED);
    hasCompleted_ = false;
    if (status == STATUS_COMPLETED) {
        completed_ = CICalendarClock::nowUtc();
        hasCompleted_ = true;
        addProperty(CICalendarProperty(COMPLETED, completed_));
    }
    addProperty(CICalendarProperty(STATUS, toDoStatusWord(status), CICalendarValue::TEXT));
}

void CICalendarVToDo::setCompleted(const CICalendarDateTime& completed) {
    // Neither status_ nor STATUS is touched, so a completion time can sit beside any status.
    removeProperties(COMPLETED);
    completed_ = completed;
    completed_.adjustToUtc();
    hasCompleted_ = true;
    addProperty(CICalendarProperty(COMPLETED, completed_));
}

int CICalendarVToDo::getDueState() const {
    // Status is checked before the due date, so a completed to-do that is past due reports DONE,
    // not OVERDUE.
    if (status_ == STATUS_COMPLETED) {
        return DONE;
    }
    if (status_ == STATUS_CANCELLED) {
        return CANCELLED;
    }
    if (!hasEnd()) {
        return DUE_NOW;
    }
    const int order = getEnd().compare(CICalendarClock::today());
    return order > 0 ? DUE_LATER : order == 0 ? DUE_NOW : OVERDUE;
}

std::string CICalendarVToDo::getStatusText() const {
    if (status_ == STATUS_COMPLETED) {
        return hasCompleted_ ? "Completed: " + completed_.getLocaleDate(2) : "Completed";
    }
    if (status_ == STATUS_CANCELLED) {
        return "Cancelled";
    }
    if (!hasEnd()) {
        return "Not Completed";
    }
    const CICalendarDateTime today = CICalendarClock::today();
    const CICalendarDateTime& due = getEnd();
    const int order = due.compare(today);
    if (order > 0) {
        const CICalendarDuration ahead = due - today;
        // Only a days field from 1 to 7 is spelled out; any other difference falls through to the
        // due date.
        if (ahead.days >= 1 && ahead.days <= 7) {
            return "Due: " + std::to_string(ahead.days) + " days";
        }
        return "Due: " + due.getLocaleDate(2);
    }
    if (order == 0) {
        return "Due today";
    }
    // Whole days from the due date to today: due yesterday at any time is one day.
    const CICalendarDuration late = today - dateOf(due, today.timezone);
    // When the difference carries weeks, only the weeks are reported and any leftover days are not
    // shown.
    if (late.weeks != 0) {
        return "Overdue: " + std::to_string(late.weeks) + " weeks";
    }
    return "Overdue: " + std::to_string(late.days) + " days";
}

bool CICalendarVToDo::lessForList(const std::shared_ptr<CICalendarComponentExpanded>& a,
                                  const std::shared_ptr<CICalendarComponentExpanded>& b) {
    const CICalendarVToDo& first = toDoOf(a);
    const CICalendarVToDo& second = toDoOf(b);
    // STATUS_NONE ranks as NEEDS_ACTION (1), so the groups run: no status or needs-action, in
    // process, completed, cancelled.
    const int firstRank = first.status_ == STATUS_NONE ? STATUS_NEEDS_ACTION : first.status_;
    const int secondRank = second.status_ == STATUS_NONE ? STATUS_NEEDS_ACTION : second.status_;
    if (firstRank != secondRank) {
        return firstRank < secondRank;
    }
    // Equal ranks with a cancelled first one mean both are cancelled, so the later start sorts
    // first.
    if (first.status_ == STATUS_CANCELLED) {
        return first.getStart().compare(second.getStart()) > 0;
    }
    if (first.status_ == STATUS_COMPLETED) {
        // A to-do without COMPLETED compares by its default completed_ value.
        return first.completed_.compare(second.completed_) > 0;
    }
    if (first.hasEnd() != second.hasEnd()) {
        const CICalendarDateTime today = CICalendarClock::today();
        // When one has a due date and the other has none, one due today or earlier comes before
        // the undated one, but one due after today comes after it.
        return first.hasEnd() ? first.getEnd().compare(today) <= 0
                              : second.getEnd().compare(today) > 0;
    }
    if (first.hasEnd()) {
        const int dues = first.getEnd().compare(second.getEnd());
        if (dues != 0) {
            return dues < 0;
        }
    }
    // Priorities compare as plain numbers, so an unset priority 0 sorts before 1; equal priorities
    // fall back to the earlier start.
    if (first.priority_ == second.priority_) {
        return first.getStart().compare(second.getStart()) < 0;
    }
    return first.priority_ < second.priority_;
}

}  // namespace iCal
