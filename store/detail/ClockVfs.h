// The SQLite file layer under the store's connections, with "now" taken from the store's clock.
#pragma once

namespace Qmsy::DB::detail {

// Name of a registered SQLite VFS that behaves as the default one in every respect
// (files, locks, shared with any other connection of the process) except that its
// current time comes from Qmsy::DB::Clock when that is replaced. Registers it on first call.
const char* clockVfsName();

}  // namespace Qmsy::DB::detail
