// The console's way to the module that reaches other systems (remote/RemoteEntry.h).
#pragma once

#include "remote/RemoteEntry.h"

namespace Qmsy::CGI {

// The module's entry: the linked one when the program carries the module's code, else the
// module file beside the program, loaded on the first call. Throws Remote::RemoteError naming
// the file and the loader's reason when it cannot be loaded; a later call tries again.
const Remote::Entry& remoteEntry();

// Registers with the user service the report of a lock directory it cannot remove through the
// module's logging (Poco's, on standard error), which loads the module only when such a
// failure comes. A module that cannot be loaded is logged in the program's log. Done once per
// process; later calls change nothing.
void installLockFailureLog();

}  // namespace Qmsy::CGI
