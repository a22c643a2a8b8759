// One visitor entry of a groupware schedule.
#pragma once

#include <ostream>
#include <string>

namespace Qmsy::Entity {

// A visitor's office, name and accompanying members, UTF-8 as the groupware sends them.
class HvTVisitItem {
  public:
    HvTVisitItem();
    HvTVisitItem(const HvTVisitItem&) = default;
    HvTVisitItem& operator=(const HvTVisitItem&) = default;
    HvTVisitItem(HvTVisitItem&&) = default;
    HvTVisitItem& operator=(HvTVisitItem&&) = default;
    virtual ~HvTVisitItem();

    const std::string& getOfficeName() const { return officeName_; }
    void setOfficeName(const std::string& value) { officeName_ = value; }
    const std::string& getName() const { return name_; }
    void setName(const std::string& value) { name_ = value; }
    const std::string& getMembers() const { return members_; }
    void setMembers(const std::string& value) { members_ = value; }

  private:
    std::string officeName_;
    std::string name_;
    std::string members_;
};

// "{officeName=.., name=.., members=..}", the three texts in MS932.
std::ostream& operator<<(std::ostream& os, const HvTVisitItem& item);

}  // namespace Qmsy::Entity
