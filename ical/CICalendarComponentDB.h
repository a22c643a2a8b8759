// One store of a calendar's components of one kind, by map key.
#pragma once

#include <map>
#include <memory>
#include <string>

namespace iCal {

class CICalendarComponent;

// Holds at most one component per map key (CICalendarComponent::getMapKey) and
// owns the components it holds. A component read again replaces the stored one
// only with a higher SEQUENCE.
class CICalendarComponentDB {
  public:
    using Components = std::map<std::string, std::unique_ptr<CICalendarComponent>>;

    CICalendarComponentDB();
    CICalendarComponentDB(const CICalendarComponentDB&) = delete;
    CICalendarComponentDB& operator=(const CICalendarComponentDB&) = delete;
    // Deletes the components still held without telling them.
    virtual ~CICalendarComponentDB();

    // Takes `component` (leaving it empty) and tells it it was added, answering
    // true; refuses it (false, `component` untouched) when its map key is empty or
    // the component under that key has a SEQUENCE at least as high. A component
    // that a higher SEQUENCE displaces is told it was removed and deleted.
    bool addComponent(std::unique_ptr<CICalendarComponent>& component);
    // Tells `component` it is removed and gives it back to the caller; null when
    // the store does not hold it under its map key.
    std::unique_ptr<CICalendarComponent> removeComponent(CICalendarComponent* component);
    // Tells every component, in key order, that it is removed, then deletes them all.
    void removeAllComponents();

    // The component under `key`, or null.
    CICalendarComponent* findComponent(const std::string& key) const;
    const Components& getComponents() const { return components_; }

  private:
    Components components_;
};

}  // namespace iCal
