// A group of the groupware's organisation with the groups under it.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace Qmsy::Entity {

// One group (id, name, telephone number, number of assigned users, UTF-8 as the groupware
// sends them) and its sub-groups in the order they were read. A plain value: a copy holds a
// copy of the whole subtree.
class HvTGroup {
  public:
    HvTGroup();
    HvTGroup(const HvTGroup&) = default;
    HvTGroup& operator=(const HvTGroup&) = default;
    HvTGroup(HvTGroup&&) = default;
    HvTGroup& operator=(HvTGroup&&) = default;
    virtual ~HvTGroup();

    const std::string& getId() const { return id_; }
    void setId(const std::string& value) { id_ = value; }
    const std::string& getName() const { return name_; }
    void setName(const std::string& value) { name_ = value; }
    const std::string& getTel() const { return tel_; }
    void setTel(const std::string& value) { tel_ = value; }
    const std::string& getAssignCount() const { return assignCount_; }
    void setAssignCount(const std::string& value) { assignCount_ = value; }

    // The groups directly under this one; callers append to it.
    std::vector<HvTGroup>& getSubGroups() { return subGroups_; }
    const std::vector<HvTGroup>& getSubGroups() const { return subGroups_; }

    // The group and its subtree as JSON text in MS932, without white space:
    // {"id":"..","name":"..","children":[..]}. Id and name are escaped for a JSON string
    // that may sit inside an HTML page: backslash and double quote with a backslash, control
    // characters and "<", ">", "&" as \u00XX; other characters stay as they are.
    std::string toJSON() const;

  private:
    std::vector<HvTGroup> subGroups_;
    std::string id_;
    std::string name_;
    std::string tel_;
    std::string assignCount_;
};

// "{id=.., name=.., tel=.., assignCount=.., numberOfSubGroups=N}" with name, telephone number
// and assigned count in MS932.
std::ostream& operator<<(std::ostream& os, const HvTGroup& group);

}  // namespace Qmsy::Entity
