/*
 * Writes a group tree as MS932 JSON text, recursing into each sub-group, and also as a one-line
 * diagnostic text.
 */
#include "client/tamber/entity/HvTGroup.h"

#include "runtime/JsonText.h"
#include "runtime/Ms932.h"

namespace Qmsy::Entity {

namespace {

// `text` (UTF-8) as the inside of a JSON string, then in MS932.
std::string jsonText(const std::string& text) {
    // Escaping runs on the UTF-8 text first, so the MS932 conversion only ever sees the escaped
    // result.
    return toMs932(escapeJsonText(text));
}

}  // namespace

HvTGroup::HvTGroup() = default;

HvTGroup::~HvTGroup() = default;

std::string HvTGroup::toJSON() const {
    std::string json =
        "{\"id\":\"" + jsonText(id_) + "\",\"name\":\"" + jsonText(name_) + "\",\"children\":[";
    // Commas go only between children, so a group without sub-groups yields "children":[].
    bool first = true;
    for (const HvTGroup& child : subGroups_) {
        if (!first) {
            json += ',';
        }
        first = false;
        json += child.toJSON();
    }
    json += "]}";
    return json;
}

std::ostream& operator<<(std::ostream& os, const HvTGroup& group) {
    // The id is written as it stands, and the sub-groups appear only as their count.
    return os << "{id=" << group.getId() << ", name=" << toMs932(group.getName())
              << ", tel=" << toMs932(group.getTel())
              << ", assignCount=" << toMs932(group.getAssignCount())
              << ", numberOfSubGroups=" << group.getSubGroups().size() << "}";
}

}  // namespace Qmsy::Entity
