#include "client/tamber/entity/HvTGroup.h"

#include <cstdio>

#include "runtime/Ms932.h"

namespace Qmsy::Entity {

namespace {

// `text` (UTF-8) as the inside of a JSON string, then in MS932.
std::string jsonText(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            escaped += '\\';
            escaped += c;
        } else if (byte < 0x20 || byte == 0x7F || c == '<' || c == '>' || c == '&') {
            char unit[8];
            std::snprintf(unit, sizeof unit, "\\u%04x", byte);
            escaped += unit;
        } else {
            escaped += c;
        }
    }
    return toMs932(escaped);
}

}  // namespace

HvTGroup::HvTGroup() = default;

HvTGroup::~HvTGroup() = default;

std::string HvTGroup::toJSON() const {
    std::string json =
        "{\"id\":\"" + jsonText(id_) + "\",\"name\":\"" + jsonText(name_) + "\",\"children\":[";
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
    return os << "{id=" << group.getId() << ", name=" << toMs932(group.getName())
              << ", tel=" << toMs932(group.getTel())
              << ", assignCount=" << toMs932(group.getAssignCount())
              << ", numberOfSubGroups=" << group.getSubGroups().size() << "}";
}

}  // namespace Qmsy::Entity
