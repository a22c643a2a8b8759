// The web server's request that the process end (SIGTERM), turned into an orderly unwind.
#pragma once

#include <cstdint>

// A web server ends a CGI program that runs past its time-out with SIGTERM. Once `install` has
// run, that signal no longer ends the process at once: it is noted, every wait made through
// `waitFor` ends at once, and the waits that ask `requested` give up, so the request unwinds
// through its handlers (transactions rolled back, lock directories removed by their guards,
// the error page answered while the server still reads). From then on a write into a pipe
// the server has closed fails with EPIPE instead of ending the process. Process-wide state;
// no function here throws.
namespace Qmsy::Termination {

// Installs the handler of SIGTERM and the pipe through which it wakes `waitFor`. Calling it
// again does nothing. False when the pipe or the handler cannot be set up; SIGTERM then
// keeps its default action.
bool install() noexcept;

// True once SIGTERM has arrived after `install` (or `requestForTesting` was called).
bool requested() noexcept;

// Waits `milliseconds` (0 or less: not at all) unless the end is requested before; true when
// the whole time passed without a request, false at once when the end is requested. Without
// `install` it simply sleeps.
bool waitFor(int32_t milliseconds) noexcept;

// As if SIGTERM had arrived (the handler's own work, without the signal). For tests only.
void requestForTesting() noexcept;
// Forgets a request and gives SIGTERM and SIGPIPE their default actions back. For tests only.
void resetForTesting() noexcept;

}  // namespace Qmsy::Termination
