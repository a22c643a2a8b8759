// The multicmd envelope: several groupware commands in one request.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace Qmsy::API::detail {

// One command of an envelope: its name and its own members, in order.
struct MulticmdCommand {
    std::string cmd;
    std::vector<std::pair<std::string, std::string>> members;
};

// "multicmd=" and one JSON object holding the commands under "0", "1", ... in order, each
// an object whose first member is "cmd"; no blanks. Every value (the command names
// included) is form-encoded first, so it can end neither its JSON string nor the form
// field. The session suffix is the caller's to append.
std::string multicmdField(const std::vector<MulticmdCommand>& commands);

}  // namespace Qmsy::API::detail
