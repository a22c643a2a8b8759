/*
 * Implements the event component: it starts with no status, clones by copy, answers with the
 * VEVENT delimiters and accepts only alarms as sub-components. The status is kept both as a code
 * in status_ and as a STATUS property. finalise reads the recurring fields first and then matches
 * STATUS against the three words, while setStatus rewrites the property only when the code
 * changes.
 */
#include "ical/CICalendarVEvent.h"

#include "ical/detail/PropertyNames.h"

namespace iCal {

namespace {

using detail::STATUS;

// The STATUS words by code; empty for a code without one.
std::string eventStatusWord(int status) {
    // Codes 1 to 3 give their word; STATUS_NONE and every other code give an empty text, which
    // setStatus takes as "write no STATUS".
    switch (status) {
        case CICalendarVEvent::STATUS_CONFIRMED:
            return "CONFIRMED";
        case CICalendarVEvent::STATUS_TENTATIVE:
            return "TENTATIVE";
        case CICalendarVEvent::STATUS_CANCELLED:
            return "CANCELLED";
        default:
            return std::string();
    }
}

}  // namespace

CICalendarVEvent::CICalendarVEvent(unsigned long calendarRef)
    : CICalendarComponentRecur(calendarRef), status_(STATUS_NONE) {}

CICalendarVEvent::CICalendarVEvent(const CICalendarVEvent& other)
    : CICalendarComponentRecur(other), status_(other.status_) {}

CICalendarVEvent::~CICalendarVEvent() = default;

std::unique_ptr<CICalendarComponent> CICalendarVEvent::create(const unsigned long& calendarRef) {
    return std::make_unique<CICalendarVEvent>(calendarRef);
}

void CICalendarVEvent::finalise() {
    CICalendarComponentRecur::finalise();
    std::string text;
    if (loadText(STATUS, text)) {
        // Each word is compared exactly, case included; a text matching none leaves status_ as it
        // was (STATUS_NONE for a new event).
        for (const int status : {STATUS_CONFIRMED, STATUS_TENTATIVE, STATUS_CANCELLED}) {
            if (text == eventStatusWord(status)) {
                status_ = status;
            }
        }
    }
}

std::unique_ptr<CICalendarComponent> CICalendarVEvent::clone() const {
    return std::make_unique<CICalendarVEvent>(*this);
}

int CICalendarVEvent::getType() const {
    return VEVENT;
}

const std::string& CICalendarVEvent::getBeginDelimiter() const {
    static const std::string text = "BEGIN:VEVENT";
    return text;
}

const std::string& CICalendarVEvent::getEndDelimiter() const {
    static const std::string text = "END:VEVENT";
    return text;
}

const std::string& CICalendarVEvent::getMimeComponentName() const {
    static const std::string text = "vevent";
    return text;
}

bool CICalendarVEvent::addSubComponent(std::unique_ptr<CICalendarComponent>& component) {
    // A null component or anything but a VALARM is refused with false and stays with the caller;
    // takeSubComponent is reached only for a VALARM.
    return component && component->getType() == VALARM && takeSubComponent(component);
}

void CICalendarVEvent::setStatus(int status) {
    // Returning early keeps an unrecognised STATUS text in place when the code held, still
    // STATUS_NONE, is set again.
    if (status == status_) {
        return;
    }
    status_ = status;
    // Every STATUS goes first, so at most one remains afterwards.
    removeProperties(STATUS);
    const std::string word = eventStatusWord(status);
    if (!word.empty()) {
        addProperty(CICalendarProperty(STATUS, word, CICalendarValue::TEXT));
    }
}

}  // namespace iCal
