// Where the user service reports a lock directory it cannot remove, beside the program's log.
#pragma once

#include <string>

namespace Qmsy::Service {

// Records a lock directory that could not be removed somewhere the operator sees it at once.
// The console registers one that writes through the logging of the module that reaches other
// systems; until one is registered, the program's log alone records such a failure.
class LockFailureReporter {
  public:
    virtual ~LockFailureReporter();

    // One lock directory that could not be removed: `source` names the service ("UserService"),
    // `text` the file system's reason. Records a failure of its own itself; throws nothing but
    // what allocating memory throws.
    virtual void report(const std::string& source, const std::string& text) const = 0;
};

// Makes `reporter` the one the user service calls; nullptr for none. The reporter is not owned
// and must outlive its registration. Not synchronised: register before users are locked.
void setLockFailureReporter(const LockFailureReporter* reporter) noexcept;

// The registered reporter; nullptr when there is none.
const LockFailureReporter* getLockFailureReporter() noexcept;

}  // namespace Qmsy::Service
