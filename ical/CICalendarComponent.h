// The base of every calendar component: identity, owning calendar, resource name, sub-components
// and change notices.
#pragma once

#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "ical/CICalendarComponentBase.h"

namespace iCal {

// On top of its properties a component keeps its UID and SEQUENCE (mirrored in
// their properties by every setter), the reference number of its calendar, the
// resource name and entity tag that tie it to a server resource (kept in private
// properties), owned sub-components and a dirty flag. It generates UIDs, stamps
// DTSTAMP and LAST-MODIFIED, and takes the notices of the component stores.
class CICalendarComponent : public CICalendarComponentBase {
  public:
    // Type codes of the concrete components.
    static constexpr int VEVENT = 0;
    static constexpr int VTODO = 1;
    static constexpr int VJOURNAL = 2;
    static constexpr int VFREEBUSY = 3;
    static constexpr int VTIMEZONE = 4;
    static constexpr int VALARM = 5;
    static constexpr int STANDARD = 6;
    static constexpr int DAYLIGHT = 7;

    // The private properties of the resource name and the entity tag.
    static const char* const PRIVATE_RURL;
    static const char* const PRIVATE_ETAG;
    // The host word of generated UIDs when none is set.
    static const char* const DEFAULT_UID_HOST;

    using SubComponents = std::vector<std::unique_ptr<CICalendarComponent>>;

    // An empty component of the calendar registered under `calendarRef`.
    explicit CICalendarComponent(unsigned long calendarRef);
    // Copies the properties and the fields; every sub-component is cloned and
    // belongs to the copy. The copy has no parent and no UID host.
    CICalendarComponent(const CICalendarComponent& other);
    CICalendarComponent& operator=(const CICalendarComponent&) = delete;
    // Deletes the sub-components.
    ~CICalendarComponent() override;

    // UID and SEQUENCE from their properties (a missing or mistyped one leaves
    // the field), the read SEQUENCE kept as the original one, then the resource
    // name and entity tag from their private properties, which are removed.
    // Each concrete class calls this first, then loads its own fields.
    void finalise() override;
    // The BEGIN line, the properties, with `withPrivate` the resource name and
    // entity tag lines (when not empty), every sub-component, the END line.
    std::ostream& generate(std::ostream& os, bool withPrivate) override;

    // A new copy of the concrete component.
    virtual std::unique_ptr<CICalendarComponent> clone() const = 0;
    virtual int getType() const = 0;
    virtual const std::string& getBeginDelimiter() const = 0;
    virtual const std::string& getEndDelimiter() const = 0;
    // The lower-case component name for MIME use; empty for nested components.
    virtual const std::string& getMimeComponentName() const = 0;
    // Takes `component` as the last sub-component when this class accepts its
    // type (then `component` is left empty and its parent is this component) and
    // answers true; otherwise false with `component` untouched. Here: false.
    virtual bool addSubComponent(std::unique_ptr<CICalendarComponent>& component);
    // The key a component store keeps the component under, and the key of its
    // master: the UID here.
    virtual const std::string& getMapKey() const;
    virtual std::string getMasterKey() const;
    // Sets the UID to `text`, or, for an empty text, to a new one: 36 lower-case
    // hexadecimal digits and hyphens (the UUID form of an MD5 digest of the clock,
    // a counter, the process and random bytes), "@" and the UID host. Replaces
    // every UID property by one holding it.
    virtual void initUID(const std::string& text);
    // Replaces every DTSTAMP (LAST-MODIFIED) property by one holding the current
    // time in UTC.
    virtual void initDTSTAMP();
    virtual void updateLastModified();
    // A store took the component / is about to drop it: the sub-components are
    // told first, then the component becomes dirty.
    virtual void added();
    virtual void removed();
    // A copy is to become a new component: no UID, SEQUENCE or DTSTAMP property,
    // UID empty, sequence and original sequence 0, no resource name or entity
    // tag, dirty; the same for every sub-component. No new UID is made.
    virtual void duplicated();
    // After an edit: SEQUENCE one higher, LAST-MODIFIED now, every sub-component's
    // own change, dirty, and the change reported to the registered calendar (if
    // its calendar is still registered).
    virtual void changed();
    // False only for a component that overrides one instance of another.
    virtual bool isMaster() const;
    // Inserts the TZID of every property whose value is one timed, non-UTC
    // date-time with a TZID. Lists and sub-components are not looked into.
    virtual void collectTimezones(std::set<std::string>& tzids) const;

    // When the component has no resource name: the UID (a new one first when
    // there is none) followed by ".ics", made one path segment.
    void initRURL();
    // Sets `sequence` and replaces every SEQUENCE property by one holding it.
    void setSequence(int sequence);

    // The first sub-component of the type, or null.
    CICalendarComponent* getSubComponent(int type) const;
    bool hasSubComponent(int type) const { return getSubComponent(type) != nullptr; }
    // Gives `component` back to the caller, no longer a sub-component and without
    // parent; null when it is not a sub-component of this one.
    std::unique_ptr<CICalendarComponent> removeSubComponent(CICalendarComponent* component);
    const SubComponents& getSubComponents() const { return subComponents_; }
    CICalendarComponent* getParent() const { return parent_; }

    // loadText of the name; when it delivered a value, every property of the name
    // is removed. Returns what the loader returned.
    bool loadPrivateText(const char* name, std::string& output);
    // Writes one TEXT property line of the name and text; the properties are not
    // touched.
    static void writePrivateText(std::ostream& os, const std::string& name,
                                 const std::string& text);

    // `name` as one path segment of a server address: '/', '\\', control
    // characters (below 0x20, 0x7F) and the dots of a name "." or ".." are
    // percent-encoded ("%2F"); every other byte, '%' included, stays, so a name
    // that a server gave is kept as it was.
    static std::string toResourceName(const std::string& name);

    unsigned long getCalendarRef() const { return calendarRef_; }
    const std::string& getUID() const { return uid_; }
    int getSequence() const { return sequence_; }
    int getOriginalSequence() const { return originalSequence_; }
    const std::string& getRURL() const { return rurl_; }
    // Stores `rurl` as one path segment (toResourceName).
    void setRURL(const std::string& rurl);
    const std::string& getETag() const { return etag_; }
    void setETag(const std::string& etag) { etag_ = etag; }
    bool isDirty() const { return dirty_; }
    const std::string& getUIDHost() const { return uidHost_; }
    // The host part of generated UIDs; empty gives DEFAULT_UID_HOST.
    void setUIDHost(const std::string& host) { uidHost_ = host; }

  protected:
    // Appends `component`, owned from now on, with this component as its parent;
    // for addSubComponent overrides of the classes that take sub-components.
    bool takeSubComponent(std::unique_ptr<CICalendarComponent>& component);
    // The sub-components in place, for classes that keep them in an order of their own.
    SubComponents& getSubComponentList() { return subComponents_; }

  private:
    unsigned long calendarRef_;
    std::string uid_;
    int sequence_;
    int originalSequence_;
    CICalendarComponent* parent_;
    SubComponents subComponents_;
    std::string rurl_;
    std::string etag_;
    bool dirty_;
    std::string uidHost_;
};

}  // namespace iCal
