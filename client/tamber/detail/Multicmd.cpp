/*
 * Writes the multicmd form field by hand as compact JSON. Each command becomes an object keyed by
 * its index, with "cmd" first and then its members in their given order.
 */
#include "client/tamber/detail/Multicmd.h"

#include "client/tamber/api/HvTAPIBaseRequest.h"

namespace Qmsy::API::detail {

namespace {

// Only the value passes through encodeParam; the member name is inserted as given.
void appendMember(std::string& text, const std::string& name, const std::string& value) {
    text += '"';
    text += name;
    text += "\":\"";
    text += HvTAPIBaseRequest::encodeParam(value);
    text += '"';
}

}  // namespace

std::string multicmdField(const std::vector<MulticmdCommand>& commands) {
    std::string text = "multicmd={";
    for (size_t number = 0; number < commands.size(); ++number) {
        if (number > 0) {
            text += ',';
        }
        // Keys are the indices as text, e.g. three commands give "0", "1" and "2".
        text += '"' + std::to_string(number) + "\":{";
        appendMember(text, "cmd", commands[number].cmd);
        for (const auto& [name, value] : commands[number].members) {
            text += ',';
            appendMember(text, name, value);
        }
        text += '}';
    }
    return text + "}";
}

}  // namespace Qmsy::API::detail
