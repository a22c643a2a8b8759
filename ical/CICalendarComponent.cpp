/*
 * Implements the behaviour every calendar component shares, on top of the property container.
 * finalise copies UID, SEQUENCE and the two private properties into fields, and each setter writes
 * its field and replaces the matching property so the two stay equal. generate writes the BEGIN
 * line, the properties, optionally the private lines, and then recurses into the owned
 * sub-components. The notices added, removed, duplicated and changed walk the sub-component tree
 * and mark each component dirty. changed also raises SEQUENCE, stamps LAST-MODIFIED and reports to
 * the calendar found by reference number. Sub-components are owned through unique_ptr, and each
 * keeps a raw parent pointer back to its owner.
 */
#include "ical/CICalendarComponent.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <ctime>
#include <random>

#include "ical/CICalendar.h"
#include "ical/CICalendarClock.h"
#include "ical/CICalendarDateTimeValue.h"
#include "ical/clx/md5.h"
#include "ical/detail/PropertyNames.h"

namespace iCal {

const char* const CICalendarComponent::PRIVATE_RURL = "X-QUENTARA-PRIVATE-RURL";
const char* const CICalendarComponent::PRIVATE_ETAG = "X-QUENTARA-PRIVATE-ETAG";
const char* const CICalendarComponent::DEFAULT_UID_HOST = "larkspan";

namespace {

using detail::DTSTAMP;
using detail::LAST_MODIFIED;
using detail::SEQUENCE;
using detail::UID;

// Counts the UIDs generated in this process; its value before each increment goes
// into the digested text.
unsigned long uidCounter = 1;

// "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx@host" from an MD5 digest of the processor
// time, the calendar time, the counter, the process id and 64 random bits: the
// counter tells apart the UIDs of one process, the process id and the random bits
// those of processes started together (a forked child inherits the counter).
std::string generateUID(const std::string& host) {
    // The value before the increment is digested, so the first UID of a process uses 1.
    const unsigned long counter = uidCounter++;
    std::random_device device;
    // Combines two draws of random_device: the first is shifted up 32 bits and the second is XORed
    // into the low bits.
    const unsigned long long random = (static_cast<unsigned long long>(device()) << 32) ^ device();
    char text[160];
    // The five fields need at most about 100 bytes (three 20-digit numbers, a signed pid, 16 hex
    // digits and four dots), so they fit in 160 and length is the number of bytes written.
    const int length = std::snprintf(text, sizeof text, "%lu.%lu.%lu.%ld.%016llx",
                                     static_cast<unsigned long>(std::clock()),
                                     static_cast<unsigned long>(std::time(nullptr)), counter,
                                     static_cast<long>(getpid()), random);
    clx::md5 digest;
    digest.update(text, static_cast<std::size_t>(length));
    digest.update(host);
    digest.finish();
    // The 32 hex digits are split 8-4-4-4-12 into the UUID layout, and the host follows the '@'.
    const std::string hex = digest.hexDigest();
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" +
           hex.substr(16, 4) + "-" + hex.substr(20, 12) + "@" + host;
}

}  // namespace

CICalendarComponent::CICalendarComponent(unsigned long calendarRef)
    : calendarRef_(calendarRef),
      sequence_(0),
      originalSequence_(0),
      parent_(nullptr),
      dirty_(false) {}

CICalendarComponent::CICalendarComponent(const CICalendarComponent& other)
    : CICalendarComponentBase(other),
      calendarRef_(other.calendarRef_),
      uid_(other.uid_),
      sequence_(other.sequence_),
      originalSequence_(other.originalSequence_),
      parent_(nullptr),
      rurl_(other.rurl_),
      etag_(other.etag_),
      dirty_(other.dirty_) {
    subComponents_.reserve(other.subComponents_.size());
    for (const auto& sub : other.subComponents_) {
        // clone is virtual, so each copied sub-component keeps its concrete class; it is then
        // pointed back at this copy, not at other.
        subComponents_.push_back(sub->clone());
        subComponents_.back()->parent_ = this;
    }
}

CICalendarComponent::~CICalendarComponent() = default;

void CICalendarComponent::finalise() {
    loadText(UID, uid_);
    loadInteger(SEQUENCE, sequence_, CICalendarValue::INTEGER);
    // originalSequence_ keeps the value as read. Afterwards only duplicated resets it; changed and
    // setSequence move sequence_ alone.
    originalSequence_ = sequence_;
    std::string rurl;
    // loadPrivateText removes the private property once it is read. generateProperties therefore
    // never writes it, and the lines written by generate are its only copy.
    if (loadPrivateText(PRIVATE_RURL, rurl)) {
        // The name passes through toResourceName, so a '/' in the stored text reaches the field as
        // "%2F".
        rurl_ = toResourceName(rurl);
    }
    loadPrivateText(PRIVATE_ETAG, etag_);
}

std::ostream& CICalendarComponent::generate(std::ostream& os, bool withPrivate) {
    os << getBeginDelimiter() << "\r\n";
    generateProperties(os);
    if (withPrivate) {
        if (!rurl_.empty()) {
            writePrivateText(os, PRIVATE_RURL, rurl_);
        }
        if (!etag_.empty()) {
            writePrivateText(os, PRIVATE_ETAG, etag_);
        }
    }
    // Sub-components are written in list order, after this component's properties and private
    // lines and before its END line.
    for (const auto& sub : subComponents_) {
        sub->generate(os, withPrivate);
    }
    os << getEndDelimiter() << "\r\n";
    return os;
}

bool CICalendarComponent::addSubComponent(std::unique_ptr<CICalendarComponent>& /*component*/) {
    return false;
}

const std::string& CICalendarComponent::getMapKey() const {
    return uid_;
}

std::string CICalendarComponent::getMasterKey() const {
    return uid_;
}

void CICalendarComponent::initUID(const std::string& text) {
    // An empty text draws a fresh UID, using uidHost_ or DEFAULT_UID_HOST when that is empty. The
    // old UID properties are removed before the new one is added, so exactly one remains.
    uid_ = text.empty() ? generateUID(uidHost_.empty() ? DEFAULT_UID_HOST : uidHost_) : text;
    removeProperties(UID);
    addProperty(CICalendarProperty(UID, uid_, CICalendarValue::TEXT));
}

void CICalendarComponent::initDTSTAMP() {
    removeProperties(DTSTAMP);
    addProperty(CICalendarProperty(DTSTAMP, CICalendarClock::nowUtc()));
}

void CICalendarComponent::updateLastModified() {
    removeProperties(LAST_MODIFIED);
    addProperty(CICalendarProperty(LAST_MODIFIED, CICalendarClock::nowUtc()));
}

void CICalendarComponent::added() {
    for (const auto& sub : subComponents_) {
        sub->added();
    }
    dirty_ = true;
}

void CICalendarComponent::removed() {
    for (const auto& sub : subComponents_) {
        sub->removed();
    }
    dirty_ = true;
}

void CICalendarComponent::duplicated() {
    removeProperties(UID);
    removeProperties(SEQUENCE);
    removeProperties(DTSTAMP);
    // With uid_ empty, a later initRURL generates a new UID before it builds the resource name.
    uid_.clear();
    sequence_ = 0;
    originalSequence_ = 0;
    for (const auto& sub : subComponents_) {
        sub->duplicated();
    }
    etag_.clear();
    rurl_.clear();
    dirty_ = true;
}

void CICalendarComponent::changed() {
    // A SEQUENCE read at the largest integer stays there.
    setSequence(sequence_ < INT_MAX ? sequence_ + 1 : sequence_);
    updateLastModified();
    // Each sub-component runs its own changed, so it raises its own SEQUENCE and also reports
    // itself to the calendar.
    for (const auto& sub : subComponents_) {
        sub->changed();
    }
    dirty_ = true;
    // The calendar is looked up by reference number on every change. A null result skips the
    // report, but the local updates above still stand.
    if (CICalendar* calendar = CICalendar::getCalendar(calendarRef_)) {
        calendar->changedComponent(*this);
    }
}

bool CICalendarComponent::isMaster() const {
    return true;
}

void CICalendarComponent::collectTimezones(std::set<std::string>& tzids) const {
    for (const auto& entry : getProperties()) {
        const CICalendarDateTimeValue* value = entry.second.getDateTimeValue();
        // A property holding a timed date-time with a TZID adds that TZID. A DATE value, a UTC
        // time or a time without TZID adds nothing.
        if (value != nullptr && !value->dateTime.dateOnly && !value->dateTime.timezone.utc &&
            !value->dateTime.timezone.tzid.empty()) {
            tzids.insert(value->dateTime.timezone.tzid);
        }
    }
}

void CICalendarComponent::initRURL() {
    if (!rurl_.empty()) {
        return;
    }
    // Generating the UID here also writes its UID property, so the resource name and the UID
    // property agree.
    if (uid_.empty()) {
        initUID(std::string());
    }
    rurl_ = toResourceName(uid_ + ".ics");
}

void CICalendarComponent::setSequence(int sequence) {
    sequence_ = sequence;
    removeProperties(SEQUENCE);
    // Every SEQUENCE property is replaced by a single integer property holding the new value.
    addProperty(CICalendarProperty(SEQUENCE, sequence));
}

CICalendarComponent* CICalendarComponent::getSubComponent(int type) const {
    for (const auto& sub : subComponents_) {
        // Scans in list order, so the first match wins when several sub-components share a type.
        if (sub->getType() == type) {
            return sub.get();
        }
    }
    return nullptr;
}

std::unique_ptr<CICalendarComponent> CICalendarComponent::removeSubComponent(
    CICalendarComponent* component) {
    for (auto it = subComponents_.begin(); it != subComponents_.end(); ++it) {
        if (it->get() == component) {
            std::unique_ptr<CICalendarComponent> taken = std::move(*it);
            // The pointer is moved out before erase, so erasing the now-empty slot deletes
            // nothing.
            subComponents_.erase(it);
            // Clearing parent_ leaves the detached component with no pointer to its former owner.
            taken->parent_ = nullptr;
            return taken;
        }
    }
    return nullptr;
}

bool CICalendarComponent::loadPrivateText(const char* name, std::string& output) {
    const bool loaded = loadText(name, output);
    if (loaded) {
        removeProperties(name);
    }
    return loaded;
}

void CICalendarComponent::writePrivateText(std::ostream& os, const std::string& name,
                                           const std::string& text) {
    // The TEXT property is a temporary. Repeated generate calls therefore never add private
    // properties to the component.
    CICalendarProperty(name, text, CICalendarValue::TEXT).generate(os);
}

std::string CICalendarComponent::toResourceName(const std::string& name) {
    static const char DIGITS[] = "0123456789ABCDEF";
    // Dots are encoded only when the whole name is "." or "..": ".." becomes "%2E%2E", while
    // "a..b" stays as it is.
    const bool dotSegment = name == "." || name == "..";
    std::string segment;
    segment.reserve(name.size());
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // A '/' (0x2F) gives '%', DIGITS[2] and DIGITS[15], which is "%2F"; a tab (0x09) gives
        // "%09". Bytes at or above 0x80 pass through unchanged.
        if (byte < 0x20 || byte == 0x7F || c == '/' || c == '\\' || (dotSegment && c == '.')) {
            segment += '%';
            segment += DIGITS[byte >> 4];
            segment += DIGITS[byte & 0x0F];
        } else {
            segment += c;
        }
    }
    return segment;
}

void CICalendarComponent::setRURL(const std::string& rurl) {
    rurl_ = toResourceName(rurl);
}

bool CICalendarComponent::takeSubComponent(std::unique_ptr<CICalendarComponent>& component) {
    // An empty pointer is refused and nothing is appended.
    if (!component) {
        return false;
    }
    // parent_ is set before the move, while component still points at the object.
    component->parent_ = this;
    subComponents_.push_back(std::move(component));
    return true;
}

}  // namespace iCal
