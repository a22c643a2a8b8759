/*
 * Implements the journal component on top of the recurring-component base: construction, copying
 * and the factory all hand off to it, and the type code and the BEGIN, END and MIME texts are
 * fixed values.
 */
#include "ical/CICalendarVJournal.h"

namespace iCal {

CICalendarVJournal::CICalendarVJournal(unsigned long calendarRef)
    : CICalendarComponentRecur(calendarRef) {}

// The defaulted copy copies only what the recurring base holds, since the journal adds no fields.
CICalendarVJournal::CICalendarVJournal(const CICalendarVJournal& other) = default;

CICalendarVJournal::~CICalendarVJournal() = default;

std::unique_ptr<CICalendarComponent> CICalendarVJournal::create(const unsigned long& calendarRef) {
    return std::make_unique<CICalendarVJournal>(calendarRef);
}

std::unique_ptr<CICalendarComponent> CICalendarVJournal::clone() const {
    return std::make_unique<CICalendarVJournal>(*this);
}

int CICalendarVJournal::getType() const {
    return VJOURNAL;
}

const std::string& CICalendarVJournal::getBeginDelimiter() const {
    // A function-local static lives for the whole program, so the returned reference stays valid
    // after the call.
    static const std::string text = "BEGIN:VJOURNAL";
    return text;
}

const std::string& CICalendarVJournal::getEndDelimiter() const {
    static const std::string text = "END:VJOURNAL";
    return text;
}

const std::string& CICalendarVJournal::getMimeComponentName() const {
    static const std::string text = "vjournal";
    return text;
}

}  // namespace iCal
