/*
 * Holds a comma-separated list as owned element values sharing one type code. parse cuts the text
 * into pieces and hands each to a fresh element from createForType; generate joins the elements'
 * own texts with commas. The copy constructor, clone and assign all deep-copy every element.
 * getType reports the element type, so a list of DATE-TIME values reports DATE-TIME.
 */
#include "ical/CICalendarMultiValue.h"

namespace iCal {

CICalendarMultiValue::CICalendarMultiValue(int type) : elementType_(type) {}

CICalendarMultiValue::CICalendarMultiValue(const CICalendarMultiValue& other)
    : CICalendarValue(other), elementType_(other.elementType_) {
    elements_.reserve(other.elements_.size());
    for (const auto& element : other.elements_) {
        elements_.push_back(element->clone());
    }
}

CICalendarMultiValue::~CICalendarMultiValue() = default;

std::unique_ptr<CICalendarValue> CICalendarMultiValue::clone() const {
    return std::make_unique<CICalendarMultiValue>(*this);
}

int CICalendarMultiValue::getType() const {
    return elementType_;
}

void CICalendarMultiValue::parse(const std::string& text) {
    // The piece keeps its backslashes, so any unescaping is left to the element's own parse.
    const bool escapes = elementType_ == TEXT;
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = start;
        while (comma < text.size() && text[comma] != ',') {
            // A backslash takes the byte after it, so "\," stays inside the piece.
            comma += escapes && text[comma] == '\\' && comma + 1 < text.size() ? 2 : 1;
        }
        std::unique_ptr<CICalendarValue> element = createForType(elementType_);
        element->parse(text.substr(start, comma - start));
        elements_.push_back(std::move(element));
        // Example: "a,b," gives "a", "b" and "", because the last, empty piece is parsed before
        // the end is detected. Elements already held are kept; parse only appends.
        if (comma >= text.size()) {
            return;
        }
        start = comma + 1;
    }
}

void CICalendarMultiValue::generate(std::ostream& os) const {
    bool first = true;
    for (const auto& element : elements_) {
        if (!first) {
            os << ',';
        }
        first = false;
        element->generate(os);
    }
}

void CICalendarMultiValue::append(std::unique_ptr<CICalendarValue> element) {
    if (element) {
        elements_.push_back(std::move(element));
    }
}

void CICalendarMultiValue::clear() {
    elements_.clear();
}

void CICalendarMultiValue::assign(const CICalendarMultiValue& other) {
    if (&other == this) {
        return;
    }
    // All clones are made before any member changes, so a clone that throws leaves this list as it
    // was.
    Elements copies;
    copies.reserve(other.elements_.size());
    for (const auto& element : other.elements_) {
        copies.push_back(element->clone());
    }
    elementType_ = other.elementType_;
    elements_ = std::move(copies);
}

}  // namespace iCal
