// A calendar's record of what happened to one of its components.
#pragma once

#include <map>
#include <string>

namespace iCal {

class CICalendarComponent;

// The action done to a component since the calendar was built, with the
// component's UID, SEQUENCE, resource name and entity tag at the first record.
class CICalendarComponentRecord {
  public:
    static constexpr int ADDED = 1;
    static constexpr int CHANGED = 2;
    static constexpr int REMOVED = 4;
    static constexpr int ADDED_THEN_REMOVED = 8;

    // The records of a calendar by the components' map keys.
    using Records = std::map<std::string, CICalendarComponentRecord>;

    CICalendarComponentRecord(const CICalendarComponent& component, int action);
    CICalendarComponentRecord(const CICalendarComponentRecord&) = default;
    CICalendarComponentRecord& operator=(const CICalendarComponentRecord&) = default;
    virtual ~CICalendarComponentRecord();

    // Enters a record of `action` (ADDED, CHANGED or REMOVED) for the component
    // under its map key, or merges it into the one there: added then removed gives
    // ADDED_THEN_REMOVED, changed then removed REMOVED, and an override of one
    // instance added again after REMOVED gives CHANGED, after ADDED_THEN_REMOVED
    // ADDED; every other pair keeps the record as it was, fields included.
    static void recordAction(Records& records, const CICalendarComponent& component, int action);

    int getAction() const { return action_; }
    const std::string& getUID() const { return uid_; }
    int getSequence() const { return sequence_; }
    const std::string& getRURL() const { return rurl_; }
    const std::string& getETag() const { return etag_; }

  private:
    int action_;
    std::string uid_;
    int sequence_;
    std::string rurl_;
    std::string etag_;
};

}  // namespace iCal
