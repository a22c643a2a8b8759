// One store of a calendar's components of one kind, by map key.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "runtime/CICalendarDateTime.h"

namespace iCal {

class CICalendarComponent;
class CICalendarComponentRecur;

// Holds at most one component per map key (CICalendarComponent::getMapKey) and
// owns the components it holds. A component read again replaces the stored one
// only with a higher SEQUENCE. For recurring components it records, per UID, the
// RECURRENCE-IDs of the overrides added, and links every stored override to the
// stored master of its UID, whichever of the two arrives first.
class CICalendarComponentDB {
  public:
    using Components = std::map<std::string, std::unique_ptr<CICalendarComponent>>;

    CICalendarComponentDB();
    CICalendarComponentDB(const CICalendarComponentDB&) = delete;
    CICalendarComponentDB& operator=(const CICalendarComponentDB&) = delete;
    // Deletes the components still held without telling them.
    virtual ~CICalendarComponentDB();

    // Takes `component` (leaving it empty), links it with its master or its
    // stored overrides, and tells it it was added, answering true; refuses it
    // (false, `component` untouched) when its map key is empty or the component
    // under that key has a SEQUENCE at least as high. A component that a higher
    // SEQUENCE displaces is told it was removed and deleted, its overrides linked
    // to the new master first.
    bool addComponent(std::unique_ptr<CICalendarComponent>& component);
    // Tells `component` it is removed and gives it back to the caller; null when
    // the store does not hold it under its map key. Stored overrides of a removed
    // master become their own masters again. The recorded RECURRENCE-IDs stay.
    std::unique_ptr<CICalendarComponent> removeComponent(CICalendarComponent* component);
    // Tells every component, in key order, that it is removed, then deletes them all.
    // The recorded RECURRENCE-IDs stay.
    void removeAllComponents();

    // The component under `key`, or null.
    CICalendarComponent* findComponent(const std::string& key) const;
    const Components& getComponents() const { return components_; }

    // The override stored for the UID and RECURRENCE-ID, or null.
    CICalendarComponentRecur* findOverride(const std::string& uid,
                                           const CICalendarDateTime& recurrenceId) const;
    // Appends the stored override of every RECURRENCE-ID recorded for the UID, in
    // the order recorded (ids whose override is gone are skipped).
    void getOverrides(const std::string& uid, std::vector<CICalendarComponentRecur*>& list) const;
    // Replaces `ids` by the RECURRENCE-IDs recorded for the UID, each once, in the
    // order first added; leaves `ids` alone when none is recorded.
    void getRecurrenceIds(const std::string& uid, std::vector<CICalendarDateTime>& ids) const;

  private:
    void link(CICalendarComponentRecur& component);
    // Makes the overrides of `master`'s UID that refer to `master` their own masters.
    void unlinkOverrides(const CICalendarComponentRecur& master);

    Components components_;
    std::map<std::string, std::vector<CICalendarDateTime>> recurrenceIds_;
    // The texts of each UID's recurrence ids, so that an id is recorded once.
    std::map<std::string, std::set<std::string>> recurrenceIdTexts_;
};

}  // namespace iCal
