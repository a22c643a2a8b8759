/*
 * Reads and writes one iCalendar content line as a name, a list of parameters that may repeat by
 * name, and one owned value. parse splits the line into the name, the parameters and the value
 * text; parseValue picks the value class from the property name, lets a VALUE parameter override
 * that choice, and makes a list for multi-valued names. generate first brings the VALUE parameter
 * in line with the current value, then folds the line without splitting UTF-8 characters. Every
 * setter replaces the value and keeps the VALUE and TZID parameters in step with it; the lookup
 * tables are built once, on first use.
 */
#include "ical/CICalendarProperty.h"

#include <sstream>

#include "ical/CICalendarCalAddressValue.h"
#include "ical/CICalendarDateTimeValue.h"
#include "ical/CICalendarDurationValue.h"
#include "ical/CICalendarIntegerValue.h"
#include "ical/CICalendarMultiValue.h"
#include "ical/CICalendarPeriodValue.h"
#include "ical/CICalendarPlainTextValue.h"
#include "ical/CICalendarRecurrenceValue.h"
#include "ical/CICalendarURIValue.h"
#include "ical/CICalendarUTCOffsetValue.h"
#include "ical/CText.h"

namespace iCal {

namespace {

const char* const VALUE_PARAMETER = "VALUE";
const char* const TZID_PARAMETER = "TZID";

// One token of a content line from `pos`: spaces skipped; a token that begins with
// '"' runs to the next '"' and `pos` moves after it; any other token runs to the
// first of `delimiters` (where `pos` stops) or to the end. False for a quote that is
// never closed, and for an empty token unless `emptyAllowed`.
bool readToken(const std::string& line, std::size_t& pos, const char* delimiters,
               std::string& token, bool emptyAllowed) {
    std::size_t start = pos;
    while (start < line.size() && line[start] == ' ') {
        ++start;
    }
    // Inside quotes the delimiters have no effect, so a quoted parameter value may contain ':',
    // ';' or ','.
    if (start < line.size() && line[start] == '"') {
        const std::size_t close = line.find('"', start + 1);
        // An empty pair of quotes is refused unless empty tokens are allowed.
        if (close == std::string::npos || (close == start + 1 && !emptyAllowed)) {
            return false;
        }
        token.assign(line, start + 1, close - start - 1);
        pos = close + 1;
        return true;
    }
    // Example: in "LANGUAGE=en:Hi" with delimiters "=", the token is "LANGUAGE" and `pos` stops on
    // the '='.
    std::size_t end = line.find_first_of(delimiters, start);
    if (end == std::string::npos) {
        end = line.size();
    }
    if (end == start && !emptyAllowed) {
        return false;
    }
    token.assign(line, start, end - start);
    pos = end;
    return true;
}

// True for the bytes 0x80 to 0xBF, which continue a UTF-8 multi-byte character and so must not
// start a folded line.
bool isContinuationByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x80 && byte <= 0xBF;
}

}  // namespace

CICalendarProperty::CICalendarProperty() = default;

CICalendarProperty::CICalendarProperty(const std::string& name, const CICalendarRecurrence& rule)
    : name_(name) {
    setValue(rule);
}

CICalendarProperty::CICalendarProperty(const std::string& name, const CICalendarPeriod& period)
    : name_(name) {
    setValue(period);
}

CICalendarProperty::CICalendarProperty(const std::string& name, const CICalendarDuration& duration)
    : name_(name) {
    setValue(duration);
}

CICalendarProperty::CICalendarProperty(const std::string& name, const CICalendarDateTime& dateTime)
    : name_(name) {
    setValue(dateTime);
}

CICalendarProperty::CICalendarProperty(const std::string& name, const std::string& text, int type)
    : name_(name) {
    setValue(text, type);
}

CICalendarProperty::CICalendarProperty(const std::string& name, int number) : name_(name) {
    setValue(number);
}

CICalendarProperty::CICalendarProperty(const std::string& name,
                                       const std::vector<CICalendarDateTime>& dates)
    : name_(name) {
    setValue(dates);
}

// The value is cloned; a missing value stays missing.
CICalendarProperty::CICalendarProperty(const CICalendarProperty& other)
    : name_(other.name_),
      attributes_(other.attributes_),
      value_(other.value_ ? other.value_->clone() : nullptr) {}

// The value is cloned before any member changes, so a clone that throws leaves the target as it
// was.
CICalendarProperty& CICalendarProperty::operator=(const CICalendarProperty& other) {
    if (this != &other) {
        std::unique_ptr<CICalendarValue> value = other.value_ ? other.value_->clone() : nullptr;
        name_ = other.name_;
        attributes_ = other.attributes_;
        value_ = std::move(value);
    }
    return *this;
}

CICalendarProperty::~CICalendarProperty() = default;

bool CICalendarProperty::isDelimiter() const {
    // BEGIN and END are matched without regard to case.
    return compareNoCase(name_.c_str(), "BEGIN") == 0 || compareNoCase(name_.c_str(), "END") == 0;
}

// Example: "SUMMARY;LANGUAGE=en:Hi" reads the name "SUMMARY", then at ';' the parameter LANGUAGE
// with the value "en", then at ':' the value text "Hi". Parameters are added to the ones already
// held, and the name is overwritten.
bool CICalendarProperty::parse(const std::string& line) {
    std::size_t pos = 0;
    std::string token;
    // The name must be non-empty and followed by more text; a line holding only a name fails.
    if (!readToken(line, pos, ";:", token, false) || pos >= line.size()) {
        return false;
    }
    name_ = token;
    for (;;) {
        if (pos >= line.size()) {
            // A line that ends without ':' gives true only when the property already held a value
            // from before this call.
            return value_ != nullptr;
        }
        if (line[pos] == ':') {
            parseValue(line.substr(pos + 1));
            return value_ != nullptr;
        }
        if (line[pos] != ';') {
            // Bytes between a closing quote and the next delimiter.
            return false;
        }
        ++pos;
        std::string parameterName;
        if (!readToken(line, pos, "=", parameterName, false) || pos >= line.size() ||
            line[pos] != '=') {
            return false;
        }
        // A parameter value may be empty ("X-TITLE=" in RFC 5545's grammar).
        ++pos;
        if (!readToken(line, pos, ":;,", token, true)) {
            return false;
        }
        // Each parameter is inserted even when one of the same name already exists, so repeated
        // parameters are all kept.
        const auto parameter = attributes_.emplace(
            parameterName,
            CICalendarAttribute(parameterName, CICalendarAttribute::decodeValue(token)));
        // Comma-separated parameter values, as in "MEMBER=a,b", become further values of the same
        // parameter.
        while (pos < line.size() && line[pos] == ',') {
            ++pos;
            if (!readToken(line, pos, ":;,", token, true)) {
                return false;
            }
            parameter->second.addValue(CICalendarAttribute::decodeValue(token));
        }
    }
}

void CICalendarProperty::parseValue(const std::string& text) {
    // The old value is dropped first, so afterwards the property holds only what this text
    // produced.
    value_.reset();
    loadTables();
    int type = CICalendarValue::TEXT;
    // Names are looked up exactly as spelled, so a lower-case "dtstart" is not found and is read
    // as TEXT; any name missing from the table is TEXT too.
    const auto byName = defaultTypeByProperty().find(name_);
    if (byName != defaultTypeByProperty().end()) {
        type = byName->second;
    }
    if (hasAttribute(VALUE_PARAMETER)) {
        // Example: DTSTART defaults to DATE-TIME, and VALUE=DATE turns it into DATE. A VALUE name
        // that is not in the table leaves the default in place.
        const auto byValue = typeByValueName().find(getAttributeValue(VALUE_PARAMETER));
        if (byValue != typeByValueName().end()) {
            type = byValue->second;
        }
    }
    std::unique_ptr<CICalendarValue> value;
    if (multiValuedNames().count(name_) != 0) {
        value = std::make_unique<CICalendarMultiValue>(type);
    } else {
        value = CICalendarValue::createForType(type);
        // Only a single DATE-TIME value gets the TZID parameter before parsing; the elements of a
        // list are made by the list.
        if (type == CICalendarValue::DATE_TIME) {
            static_cast<CICalendarDateTimeValue&>(*value).dateTime.timezone.tzid =
                getAttributeValue(TZID_PARAMETER);
        }
    }
    value->parse(text);
    value_ = std::move(value);
}

void CICalendarProperty::generate(std::ostream& os) {
    // A VALUE parameter read from the input is replaced by one that matches the value held now.
    refreshValueAttribute();
    std::ostringstream line;
    line << name_;
    // Parameters are written in the order of the container, not necessarily the order in which
    // they were read.
    for (const auto& entry : attributes_) {
        line << ';';
        entry.second.generate(line);
    }
    line << ':';
    // Without a value, the line ends at the ':'.
    if (value_) {
        value_->generate(line);
    }
    const std::string text = line.str();
    std::size_t pos = 0;
    // do-while, so even a short line is written once. Continuation lines begin with "\r\n " and
    // then take up to FOLD_LENGTH bytes of the text.
    do {
        if (pos != 0) {
            os << "\r\n ";
        }
        std::size_t chunk = text.size() - pos;
        if (chunk > FOLD_LENGTH) {
            chunk = FOLD_LENGTH;
            // Example: when the lead byte of a two-byte character sits at the last place of the
            // chunk, text[pos + chunk] is its continuation byte, so the chunk shrinks by one and
            // the whole character moves to the next line. The index stays in range because the
            // chunk is shorter than what remains.
            while (chunk > 0 && isContinuationByte(text[pos + chunk])) {
                --chunk;
            }
            if (chunk == 0) {
                // No character boundary in reach (not UTF-8): cut at the length.
                chunk = FOLD_LENGTH;
            }
        }
        os.write(text.data() + pos, static_cast<std::streamsize>(chunk));
        pos += chunk;
    } while (pos < text.size());
    os << "\r\n";
}

void CICalendarProperty::refreshValueAttribute() {
    // VALUE is written only when the value's type differs from the default for the name. Example:
    // a date-only DTSTART reports DATE against the default DATE-TIME and gets VALUE=DATE. A name
    // with no default never gets VALUE.
    removeAttributes(VALUE_PARAMETER);
    if (!value_) {
        return;
    }
    loadTables();
    const auto byName = defaultTypeByProperty().find(name_);
    if (byName == defaultTypeByProperty().end()) {
        return;
    }
    const int type = value_->getType();
    if (type == byName->second) {
        return;
    }
    // A list reports its element type, so an EXDATE list of dates also gets VALUE=DATE.
    const auto valueName = valueNameByType().find(type);
    if (valueName != valueNameByType().end()) {
        addAttribute(CICalendarAttribute(VALUE_PARAMETER, valueName->second));
    }
}

void CICalendarProperty::setValue(const CICalendarRecurrence& rule) {
    replaceValue(std::make_unique<CICalendarRecurrenceValue>(rule));
}

void CICalendarProperty::setValue(const CICalendarPeriod& period) {
    replaceValue(std::make_unique<CICalendarPeriodValue>(period));
}

void CICalendarProperty::setValue(const CICalendarDuration& duration) {
    replaceValue(std::make_unique<CICalendarDurationValue>(duration));
}

void CICalendarProperty::setValue(const CICalendarDateTime& dateTime) {
    replaceValue(std::make_unique<CICalendarDateTimeValue>(dateTime));
    // Called after the value is set, so the TZID parameter follows the new date-time's zone.
    applyTimezone(dateTime);
}

void CICalendarProperty::setValue(const std::string& text, int type) {
    // For a type whose value is not a CICalendarPlainTextValue, the value is left as made and
    // `text` is not used.
    std::unique_ptr<CICalendarValue> value = CICalendarValue::createForType(type);
    if (auto* plain = dynamic_cast<CICalendarPlainTextValue*>(value.get())) {
        plain->text = text;
    }
    replaceValue(std::move(value));
}

void CICalendarProperty::setValue(int number) {
    replaceValue(std::make_unique<CICalendarIntegerValue>(number));
}

void CICalendarProperty::setValue(const std::vector<CICalendarDateTime>& dates) {
    // The element type comes from the first date alone. An empty vector gives an empty DATE-TIME
    // list and leaves TZID untouched.
    auto list = std::make_unique<CICalendarMultiValue>(!dates.empty() && dates.front().dateOnly
                                                           ? CICalendarValue::DATE
                                                           : CICalendarValue::DATE_TIME);
    for (const CICalendarDateTime& date : dates) {
        list->append(std::make_unique<CICalendarDateTimeValue>(date));
    }
    replaceValue(std::move(list));
    if (!dates.empty()) {
        applyTimezone(dates.front());
    }
}

void CICalendarProperty::addAttribute(const CICalendarAttribute& attribute) {
    // Adds one more parameter of the name and never replaces an existing one; use removeAttributes
    // first to replace.
    attributes_.emplace(attribute.getName(), attribute);
}

std::size_t CICalendarProperty::removeAttributes(const std::string& name) {
    return attributes_.erase(name);
}

std::size_t CICalendarProperty::countAttributes(const std::string& name) const {
    return attributes_.count(name);
}

const std::string& CICalendarProperty::getAttributeValue(const std::string& name) const {
    // A missing name yields this static empty string. A found name yields a reference into the
    // stored parameter, which stays valid only while that parameter exists.
    static const std::string EMPTY;
    // lower_bound, not find: among equal names the first inserted is wanted.
    const auto found = attributes_.lower_bound(name);
    return found == attributes_.end() || found->first != name ? EMPTY
                                                              : found->second.getFirstValue();
}

template <typename T>
T* CICalendarProperty::valueAs() const {
    // Null when there is no value or the value is of another class.
    return dynamic_cast<T*>(value_.get());
}

#define QMSY_ICAL_VALUE_ACCESSOR(getter, Class)       \
    Class* CICalendarProperty::getter() {             \
        return valueAs<Class>();                      \
    }                                                 \
    const Class* CICalendarProperty::getter() const { \
        return valueAs<Class>();                      \
    }

// Each getter casts to the class named. getTextValue casts to the base class, so it also returns
// URI and CAL-ADDRESS values.
QMSY_ICAL_VALUE_ACCESSOR(getDateTimeValue, CICalendarDateTimeValue)
QMSY_ICAL_VALUE_ACCESSOR(getDurationValue, CICalendarDurationValue)
QMSY_ICAL_VALUE_ACCESSOR(getPeriodValue, CICalendarPeriodValue)
QMSY_ICAL_VALUE_ACCESSOR(getRecurrenceValue, CICalendarRecurrenceValue)
QMSY_ICAL_VALUE_ACCESSOR(getMultiValue, CICalendarMultiValue)
QMSY_ICAL_VALUE_ACCESSOR(getIntegerValue, CICalendarIntegerValue)
QMSY_ICAL_VALUE_ACCESSOR(getUTCOffsetValue, CICalendarUTCOffsetValue)
QMSY_ICAL_VALUE_ACCESSOR(getURIValue, CICalendarURIValue)
QMSY_ICAL_VALUE_ACCESSOR(getCalAddressValue, CICalendarCalAddressValue)
QMSY_ICAL_VALUE_ACCESSOR(getTextValue, CICalendarPlainTextValue)

#undef QMSY_ICAL_VALUE_ACCESSOR

void CICalendarProperty::replaceValue(std::unique_ptr<CICalendarValue> value) {
    // Every replacement refreshes VALUE, so setters never leave a stale VALUE parameter.
    value_ = std::move(value);
    refreshValueAttribute();
}

void CICalendarProperty::applyTimezone(const CICalendarDateTime& dateTime) {
    // A date-only, UTC or zone-less value leaves any TZID parameter as it is; otherwise every TZID
    // is replaced by one carrying the value's zone.
    if (dateTime.dateOnly || dateTime.timezone.utc || dateTime.timezone.tzid.empty()) {
        return;
    }
    removeAttributes(TZID_PARAMETER);
    addAttribute(CICalendarAttribute(TZID_PARAMETER, dateTime.timezone.tzid));
}

// The written names for VALUE. GEO has no VALUE name of its own and is written as FLOAT.
const std::map<int, std::string>& CICalendarProperty::valueNameByType() {
    static const std::map<int, std::string> table{
        {CICalendarValue::BINARY, "BINARY"},
        {CICalendarValue::BOOLEAN, "BOOLEAN"},
        {CICalendarValue::CAL_ADDRESS, "CAL-ADDRESS"},
        {CICalendarValue::DATE, "DATE"},
        {CICalendarValue::DATE_TIME, "DATE-TIME"},
        {CICalendarValue::DURATION, "DURATION"},
        {CICalendarValue::FLOAT, "FLOAT"},
        {CICalendarValue::GEO, "FLOAT"},
        {CICalendarValue::INTEGER, "INTEGER"},
        {CICalendarValue::PERIOD, "PERIOD"},
        {CICalendarValue::RECUR, "RECUR"},
        {CICalendarValue::TEXT, "TEXT"},
        {CICalendarValue::TIME, "TIME"},
        {CICalendarValue::URI, "URI"},
        {CICalendarValue::UTC_OFFSET, "UTC-OFFSET"},
    };
    return table;
}

const std::map<std::string, int>& CICalendarProperty::typeByValueName() {
    // Built from valueNameByType on its first call, so both tables always agree; GEO is left out
    // so that "FLOAT" reads back as FLOAT.
    static const std::map<std::string, int> table = [] {
        std::map<std::string, int> byName;
        for (const auto& entry : valueNameByType()) {
            // GEO's code is written as FLOAT but FLOAT reads as FLOAT.
            if (entry.first != CICalendarValue::GEO) {
                byName.emplace(entry.second, entry.first);
            }
        }
        return byName;
    }();
    return table;
}

const std::map<std::string, int>& CICalendarProperty::defaultTypeByProperty() {
    static const std::map<std::string, int> table = [] {
        std::map<std::string, int> byName;
        // emplace keeps the first type given, so a name listed twice would keep its earlier type.
        const auto add = [&byName](int type, std::initializer_list<const char*> names) {
            for (const char* name : names) {
                byName.emplace(name, type);
            }
        };
        add(CICalendarValue::TEXT, {"CATEGORIES",
                                    "CLASS",
                                    "COMMENT",
                                    "DESCRIPTION",
                                    "LOCATION",
                                    "RESOURCES",
                                    "STATUS",
                                    "SUMMARY",
                                    "TRANSP",
                                    "TZID",
                                    "TZNAME",
                                    "CONTACT",
                                    "RELATED-TO",
                                    "UID",
                                    "ACTION",
                                    "X-WR-CALNAME",
                                    "X-WR-CALDESC",
                                    "X-QUENTARA-PRIVATE-RURL",
                                    "X-QUENTARA-PRIVATE-ETAG",
                                    "X-QUENTARA-SPEAK-TEXT",
                                    "X-QUENTARA-ALARM-STATUS"});
        // EXDATE and RDATE are also multi-valued, so they are read as lists of DATE-TIME elements
        // unless VALUE says otherwise.
        add(CICalendarValue::DATE_TIME,
            {"COMPLETED", "DTEND", "DUE", "DTSTART", "RECURRENCE-ID", "EXDATE", "RDATE", "CREATED",
             "DTSTAMP", "LAST-MODIFIED", "X-QUENTARA-LAST-TRIGGER"});
        add(CICalendarValue::INTEGER, {"PERCENT-COMPLETE", "PRIORITY", "REPEAT", "SEQUENCE"});
        add(CICalendarValue::URI, {"ATTACH", "TZURL", "URL"});
        add(CICalendarValue::CAL_ADDRESS, {"ATTENDEE", "ORGANIZER"});
        add(CICalendarValue::DURATION, {"DURATION", "TRIGGER"});
        add(CICalendarValue::UTC_OFFSET, {"TZOFFSETFROM", "TZOFFSETTO"});
        add(CICalendarValue::RECUR, {"EXRULE", "RRULE"});
        add(CICalendarValue::PERIOD, {"FREEBUSY"});
        add(CICalendarValue::GEO, {"GEO"});
        return byName;
    }();
    return table;
}

const std::set<std::string>& CICalendarProperty::multiValuedNames() {
    // Names are looked up exactly as spelled, so lower-case forms are read as single values.
    static const std::set<std::string> names{"CATEGORIES", "RESOURCES", "FREEBUSY", "EXDATE",
                                             "RDATE"};
    return names;
}

// Each table is a function-local static built on its first call, which C++11 makes thread-safe;
// calling all four here builds them together before any lookup.
void CICalendarProperty::loadTables() {
    valueNameByType();
    typeByValueName();
    defaultTypeByProperty();
    multiValuedNames();
}

}  // namespace iCal
