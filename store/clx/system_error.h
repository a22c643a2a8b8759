// The failure of a system call made by the services' mutex.
#pragma once

#include <stdexcept>
#include <string>

namespace clx {

// `what` gives the failed call's name alone ("pthread_mutex_lock"); describe() adds the
// system's text for the error number.
class system_error : public std::runtime_error {
  public:
    system_error(const std::string& call, int errorNumber);
    ~system_error() override = default;

    int errorNumber() const noexcept { return errorNumber_; }
    // "<call>: <strerror text>", kept in the object and returned from there.
    virtual const std::string& describe() const;

  private:
    int errorNumber_;
    mutable std::string description_;
};

}  // namespace clx
