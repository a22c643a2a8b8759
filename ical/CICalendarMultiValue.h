// A comma-separated list of values of one type (CATEGORIES, RESOURCES, FREEBUSY, EXDATE, RDATE).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ical/CICalendarValue.h"

namespace iCal {

// Owns its elements, all made for `elementType` (a PERIOD element of an RDATE list
// may differ when elements are appended by hand). Reports the element type.
class CICalendarMultiValue : public CICalendarValue {
  public:
    using Elements = std::vector<std::unique_ptr<CICalendarValue>>;

    explicit CICalendarMultiValue(int type);
    // Clones every element.
    CICalendarMultiValue(const CICalendarMultiValue& other);
    CICalendarMultiValue& operator=(const CICalendarMultiValue&) = delete;
    ~CICalendarMultiValue() override;

    std::unique_ptr<CICalendarValue> clone() const override;
    int getType() const override;
    // Appends one element per piece of the text. TEXT lists are cut at every comma
    // that no backslash escapes; other lists at every comma. Every piece becomes an
    // element, empty ones included (the empty text gives one element).
    void parse(const std::string& text) override;
    // The elements' texts joined by ','; nothing without elements.
    void generate(std::ostream& os) const override;

    int getElementType() const { return elementType_; }
    const Elements& getElements() const { return elements_; }
    // Takes `element` at the end of the list.
    void append(std::unique_ptr<CICalendarValue> element);
    // Deletes every element; the element type stays.
    void clear();
    // Becomes a copy of `other`: its element type and a clone of each element.
    void assign(const CICalendarMultiValue& other);

  private:
    int elementType_;
    Elements elements_;
};

}  // namespace iCal
