// The program's own exception family: a message for people and an integer code.
#pragma once

#include <exception>
#include <string>

namespace Qmsy {

// Base of the program's exceptions. `what` returns the class label (never the
// message): catchers read `message()` and `code()` from the caught object.
// The message is a byte string; Japanese texts are MS932.
class Exception : public std::exception {
  public:
    explicit Exception(std::string message = std::string(), int code = 0)
        : message_(std::move(message)), code_(code) {}
    ~Exception() override = default;

    // The class label of the most derived class, reached through `name`.
    const char* what() const noexcept override;
    virtual const char* name() const noexcept;
    // The run-time type name of the most derived class.
    virtual std::string className() const;

    const std::string& message() const noexcept { return message_; }
    int code() const noexcept { return code_; }

  private:
    std::string message_;
    int code_;
};

// Base of the subsystems' own exceptions.
class QmsyException : public Exception {
  public:
    using Exception::Exception;
    const char* name() const noexcept override;
    std::string className() const override;
};

// A refused or failed exchange with an OAuth peer; the code carries the HTTP
// status when there is one.
class OAuthException : public QmsyException {
  public:
    using QmsyException::QmsyException;
    const char* name() const noexcept override;
    std::string className() const override;
};

}  // namespace Qmsy
