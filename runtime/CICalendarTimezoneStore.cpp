/*
 * Holds the single registered time-zone store behind a plain pointer and falls back to a store
 * that knows no zones. Registration and lookup are unsynchronised reads and writes of that
 * pointer.
 */
#include "runtime/CICalendarTimezoneStore.h"

namespace iCal {

namespace {

class EmptyTimezoneStore : public CICalendarTimezoneStore {
  public:
    int32_t getTimezoneOffsetSeconds(const std::string&, const CICalendarDateTime&) const override {
        return 0;
    }
    std::string getTimezoneDescriptor(const std::string&,
                                      const CICalendarDateTime&) const override {
        return std::string();
    }
};

// Built on first use, so zones made during static initialisation can ask it.
const CICalendarTimezoneStore& emptyStore() {
    // A function-local static is constructed on the first call and lives until the program exits.
    static const EmptyTimezoneStore store;
    return store;
}

// Zero-initialised before any dynamic initialisation runs, so lookups during static start-up see
// the empty store.
const CICalendarTimezoneStore* registeredStore = nullptr;

}  // namespace

CICalendarTimezoneStore::~CICalendarTimezoneStore() = default;

void setTimezoneStore(const CICalendarTimezoneStore* store) noexcept {
    registeredStore = store;
}

const CICalendarTimezoneStore& getTimezoneStore() noexcept {
    return registeredStore != nullptr ? *registeredStore : emptyStore();
}

}  // namespace iCal
