// One run of a CGI program as a child process, fed its input and drained of its output.
#pragma once

#include <Poco/Timespan.h>

#include <map>
#include <string>

namespace Qmsy::API::detail {

// What the program wrote, byte for byte.
struct CgiOutput {
    std::string output;
    std::string errors;
};

// Starts `path` without arguments in the process's environment, less the variables of the
// console's own request (CONTENT_TYPE, REMOTE_USER and every HTTP_* one), with
// `environment` set on top; writes `input` to its standard input while reading its standard
// output and standard error together, and returns both once the program has closed them.
// A program that stops reading early only shortens what it receives. Error output beyond
// Outbound::MAX_REPLY_BYTES is dropped. The child is always waited for: one that is still running
// when `timeout` has passed since the start, or when the call throws, is killed first; a time-out
// of 0 or less sets no limit.
// Throws Poco::SystemException when a pipe or the process cannot be made (a program that
// cannot be executed ends without output instead), Poco::TimeoutException when the program
// has not closed its outputs within `timeout` or before the end of this process is requested
// (Termination), and Poco::DataFormatException when its standard output exceeds
// Outbound::MAX_REPLY_BYTES.
CgiOutput runCgi(const std::string& path, const std::map<std::string, std::string>& environment,
                 const std::string& input, const Poco::Timespan& timeout);

}  // namespace Qmsy::API::detail
