/*
 * Registers, once, a copy of SQLite's default VFS whose two current-time hooks read Clock when it
 * is replaced and defer to the default VFS otherwise, so SQL date functions such as now follow a
 * replaced clock.
 */
#include "store/detail/ClockVfs.h"

#include <sqlite3.h>

#include <cstdint>

#include "store/Clock.h"

namespace Qmsy::DB::detail {

namespace {

constexpr char VFS_NAME[] = "qmsy-clock";
// Julian day number of 1970-01-01 00:00:00 UTC, in milliseconds.
constexpr sqlite3_int64 UNIX_EPOCH_JULIAN_MILLIS = 210866760000000LL;

sqlite3_vfs* baseVfs = nullptr;
sqlite3_vfs clockVfs;

int currentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    if (!Clock::isReplaced()) {
        return baseVfs->xCurrentTimeInt64(baseVfs, out);
    }
    *out = UNIX_EPOCH_JULIAN_MILLIS + static_cast<sqlite3_int64>(Clock::nowMillis());
    return SQLITE_OK;
}

// The real-valued hook gives Julian days: with nowMillis 0, 210866760000000 / 86400000 =
// 2440587.5.
int currentTime(sqlite3_vfs* vfs, double* out) {
    sqlite3_int64 millis = 0;
    const int rc = currentTimeInt64(vfs, &millis);
    *out = static_cast<double>(millis) / 86400000.0;
    return rc;
}

const char* registerVfs() {
    baseVfs = sqlite3_vfs_find(nullptr);
    // xCurrentTimeInt64 exists only from VFS structure version 2, so an older default layer cannot
    // be wrapped.
    if (baseVfs == nullptr || baseVfs->iVersion < 2 || baseVfs->xCurrentTimeInt64 == nullptr) {
        return nullptr;
    }
    clockVfs = *baseVfs;
    clockVfs.zName = VFS_NAME;
    clockVfs.pNext = nullptr;
    clockVfs.xCurrentTime = currentTime;
    clockVfs.xCurrentTimeInt64 = currentTimeInt64;
    // Registered with makeDflt 0, so only connections that open it by name use it.
    if (sqlite3_vfs_register(&clockVfs, 0) != SQLITE_OK) {
        return nullptr;
    }
    return VFS_NAME;
}

}  // namespace

const char* clockVfsName() {
    // A null name (registration impossible) leaves the connections on the default layer.
    static const char* const name = registerVfs();
    return name;
}

}  // namespace Qmsy::DB::detail
