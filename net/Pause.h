// The pause a client makes between sending a request and reading its reply.
#pragma once

#include <cstdint>
#include <functional>

namespace Qmsy::Outbound {

// Sleeps the calling thread `milliseconds`; nothing for 0 or less. While a test's sleeper is
// set, it is called instead.
void pause(int32_t milliseconds);

// Makes pause call `sleeper` (with a number above 0) instead of sleeping; an empty function
// restores sleeping. Process-wide; for tests, which restore it before they end.
using Sleeper = std::function<void(int32_t milliseconds)>;
void setSleeperForTesting(Sleeper sleeper);

}  // namespace Qmsy::Outbound
